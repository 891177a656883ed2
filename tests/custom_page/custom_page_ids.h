// The custom settings page's controls as a user finds them on template 300,
// and the page's index in the property sheet.
#pragma once

// Numbers by which the tests look up the page's child windows, post clicks to its buttons and read
// its texts back. They repeat the values of the dialog template, so a control renumbered there
// must be renumbered here. The page index counts from zero: 1 is the second tab.
const int kCustomPageIndex = 1;

const int kRulerHorizontal = 700;
const int kRulerVertical = 1104;
const int kPreviewWindow = 890;
const int kScanButton = 881;
const int kRangeTool = 885;
const int kZoomTool = 884;
const int kPreviewButton = 889;
const int kScanSizeList = 1015;
const int kResolutionList = 1017;
const int kWidthText = 1105;
const int kHeightText = 1106;
const int kImageSizeText = 1107;
const int kUnitText = 1109;
const int kBlackWhiteRadio = 1131;
const int kHalftoneRadio = 1132;
const int kGrayRadio = 1133;
const int kColorRadio = 1134;
const int kFilterList = 1069;
const int kInvertCheck = 1026;
const int kBrightnessSlider = 1023;
const int kContrastSlider = 1024;
const int kGammaSlider = 1025;
const int kHighlightSlider = 1028;
const int kShadowSlider = 1027;
const int kBrightnessText = 1019;
const int kContrastText = 1020;
const int kGammaText = 1021;
const int kHighlightText = 1022;
const int kShadowText = 1031;
// The caption table of the look test writes 1033 and 1026 as bare numbers.
const int kResetButton = 1033;
const int kFreeSpaceText = 1110;
const int kStatusText = 1139;

// The custom settings page's controls as a user finds them on template 300,
// and the page's index in the property sheet.
#pragma once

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

// Texts the user sees, one string per LanguageId, each in its language's
// code page. The tables are generated at build time from texts/texts.py;
// their declarations here must follow that table's order (the generator
// checks).
#pragma once

#include "../../shared/language_id.h"

struct LocalizedText {
    const char* text[kLanguageCount];
};

// The language in use: the profile's choice, else one derived from the
// system's default language. Evaluated anew at every call.
int GetCurrentLanguage();

// The text in the current language.
const char* GetText(const LocalizedText& table);

extern const LocalizedText TextCalibrationDone;
extern const LocalizedText TextInsertItem;
extern const LocalizedText TextCalibrationFailed;
extern const LocalizedText TextAbortNoScanner;
extern const LocalizedText TextAbortBadFeed;
extern const LocalizedText TextAbortNoPaper;
extern const LocalizedText TextAbortByUser;
extern const LocalizedText TextAbortPaperJam;
extern const LocalizedText TextAbortDisk;
extern const LocalizedText TextAbortPortBusy;
extern const LocalizedText TextAbortNoMemory;
extern const LocalizedText TextFilterNone;
extern const LocalizedText TextFilterDescreen;
extern const LocalizedText TextUserDefined;
extern const LocalizedText TextFreeDiskSpace;
extern const LocalizedText TextImageSize;
extern const LocalizedText TextWidth;
extern const LocalizedText TextHeight;
extern const LocalizedText TextLanguage;
extern const LocalizedText TextPredefinedSetting;
extern const LocalizedText TextCancel;
extern const LocalizedText TextOK;
extern const LocalizedText TextCalibrationPage;
extern const LocalizedText TextCalibrationIntro;
extern const LocalizedText TextInsertCalibrationPaper;
extern const LocalizedText TextInsertCleanPaper;
extern const LocalizedText TextInformation;
extern const LocalizedText TextModel;
extern const LocalizedText TextVersion;
extern const LocalizedText TextInterfaceMode;
extern const LocalizedText TextIoAddress;
extern const LocalizedText TextAbout;
extern const LocalizedText TextCustomSettings;
extern const LocalizedText TextBlackWhite;
extern const LocalizedText TextGray;
extern const LocalizedText TextColor;
extern const LocalizedText TextResolution;
extern const LocalizedText TextScanSize;
extern const LocalizedText TextFilter;
extern const LocalizedText TextInvertImage;
extern const LocalizedText TextBrightness;
extern const LocalizedText TextContrast;
extern const LocalizedText TextGamma;
extern const LocalizedText TextHighlight;
extern const LocalizedText TextShadow;
extern const LocalizedText TextRange;
extern const LocalizedText TextZoom;
extern const LocalizedText TextUnit;
extern const LocalizedText TextReset;
extern const LocalizedText TextCalibrate;
extern const LocalizedText TextPreview;
extern const LocalizedText TextScan;
extern const LocalizedText TextDefault;
extern const LocalizedText TextPresetHelp;
extern const LocalizedText TextPresetFax;
extern const LocalizedText TextPresetOcr;
extern const LocalizedText TextPresetEmail;
extern const LocalizedText TextPresetPhoto;
extern const LocalizedText TextPresetMagazine;
extern const LocalizedText TextDescreenApplied;
extern const LocalizedText TextPresetFormat;
extern const LocalizedText TextApplyDescreenFilter;

// The paper sensor line of the custom settings page ("%d": the sensor).
extern const LocalizedText TextPaperSensor;
// The calibration dialog's buttons; English, French, Spanish and Italian
// hold the dialog template's own texts.
extern const LocalizedText TextCalibrateButton;
extern const LocalizedText TextCleanButton;

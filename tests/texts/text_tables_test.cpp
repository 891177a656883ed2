// The generated text tables: every cell decodes in its language's code page
// to the master wording, keeps the English conversions, and the wording the
// product fixes stands byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "source/ui/localized_text.h"
#include "text_master.h"

namespace {

// Indexed like LocalizedText::text, by language id minus kFirstLanguage. The names appear in
// failure messages and are not compared with anything.
const char* const kLanguageNames[kLanguageCount] = {"en", "fr", "es", "it", "de", "zh-Hant", "zh-Hans", "ja", "nl"};

// The bytes decoded by the system's own code page tables; *ok is false when
// they are not valid in that code page.
std::wstring Decode(const char* bytes, unsigned codePage, bool* ok)
{
    *ok = false;
    // A null pointer leaves *ok false and so counts as a failure, while an empty text below is
    // valid.
    if (!bytes)
        return std::wstring();
    if (!*bytes) {
        *ok = true;
        return std::wstring();
    }
    // With length -1 the count includes the terminator: the four cp950 bytes AE D5 A5 BF give n =
    // 3, two characters and the zero. MB_ERR_INVALID_CHARS makes a bad sequence return 0 instead
    // of being silently replaced.
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::vector<wchar_t> wide(n);
    // The flags must match those of the sizing call, so that the result fits the n characters
    // reserved.
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, -1, wide.data(), n);
    *ok = true;
    // Built from the pointer, so the string ends before the terminator. Taking all n characters
    // would append a zero and break comparisons with literals.
    return std::wstring(wide.data());
}

// language is an index from 0, not a LanguageId, and selects both the cell and its code page. A
// cell that does not decode is reported here but does not stop the test, which goes on with an
// empty string.
std::wstring DecodeCell(const LocalizedText& table, int language)
{
    bool ok;
    std::wstring text = Decode(table.text[language], kTextCodePages[language], &ok);
    EXPECT_TRUE(ok) << "language " << kLanguageNames[language];
    return text;
}

// The printf conversions of a text, in order.
std::vector<std::wstring> Conversions(const std::wstring& text)
{
    // Conversions are kept as written, flags and width included, so "%d" and "%2d" count as
    // different.
    std::vector<std::wstring> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%')
            continue;
        size_t j = i + 1;
        // Steps over flags, width, precision and length modifiers to the conversion letter. For
        // "%02X" at i = 0, j stops at 3 and the four characters from 0 to 3 are taken.
        while (j < text.size() && wcschr(L"-+ #0123456789.hlL", text[j]))
            ++j;
        // "%%" prints a percent sign and takes no argument, so it is left out, as is a percent
        // with no letter after it. A space is a flag, so "100% sure" would yield "% s".
        if (j < text.size() && text[j] != L'%')
            found.push_back(text.substr(i, j - i + 1));
        // Resumes after the conversion letter or the second percent sign, so that the latter does
        // not start a conversion of its own. In "%s%s" the second one is still found.
        i = j;
    }
    return found;
}

// Printable form of a wide text for failure messages.
std::string Printable(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[12];
            // wchar_t has 16 bits on Windows, so an escape takes six characters and a terminator,
            // well within hex.
            snprintf(hex, sizeof(hex), "\\u%04X", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

// A new table needs a master row and a higher count here, or the assertion ends the test before a
// single cell is checked.
TEST(TextTables, EveryCellIsTheMasterTextInItsCodePage)
{
    // The 62 tables of the user interface and three of other windows.
    ASSERT_EQ(65, kMasterTextCount);
    for (int i = 0; i < kMasterTextCount; ++i) {
        const MasterText& m = kMasterTexts[i];
        for (int language = 0; language < kLanguageCount; ++language) {
            SCOPED_TRACE(std::string(m.name) + "[" + kLanguageNames[language] + "]");
            // Ends the whole test on a null cell, because the next line dereferences it.
            ASSERT_NE(nullptr, m.table->text[language]);
            // Checked apart from the wording, since an empty cell decodes without error and would
            // equal an empty master text.
            EXPECT_NE('\0', m.table->text[language][0]);
            // Both sides go through Printable, so a mismatch shows readable escapes whatever the
            // console's code page.
            EXPECT_EQ(Printable(m.text[language]), Printable(DecodeCell(*m.table, language)));
        }
    }
}

// A format gets the same arguments whatever the language, so kind and order must agree: a %s where
// the English has %d would make printf take a number for a pointer.
TEST(TextTables, EveryLanguageKeepsTheEnglishConversionsInOrder)
{
    // Counts tables that have a conversion, not the conversions themselves: the preset description
    // adds 1 though it holds five.
    int withConversions = 0;
    for (int i = 0; i < kMasterTextCount; ++i) {
        const MasterText& m = kMasterTexts[i];
        // Index 0 is English, the reference, which is why the loop below starts at 1.
        const std::vector<std::wstring> english = Conversions(DecodeCell(*m.table, 0));
        withConversions += !english.empty();
        for (int language = 1; language < kLanguageCount; ++language)
            EXPECT_EQ(english, Conversions(DecodeCell(*m.table, language)))
                << m.name << "[" << kLanguageNames[language] << "]";
    }
    // Also guards the test itself: if Conversions found nothing, the comparisons above would pass
    // with empty lists, but this count would be 0. Another table with a conversion needs a new
    // number here.
    EXPECT_EQ(2, withConversions);  // the preset description and the paper sensor line
    // The last two stand side by side in the text, so this also shows that scanning picks up
    // directly after a conversion.
    const std::vector<std::wstring> preset = {L"%s", L"%d", L"%s", L"%s", L"%s"};
    EXPECT_EQ(preset, Conversions(DecodeCell(TextPresetFormat, 0)));
}

// The expected text is compared byte for byte, so trailing spaces such as the one in "Version: "
// are part of it.
struct EnglishRow {
    const LocalizedText* table;
    const char* text;
};

// The English wording of every table but TextAbout, as the product shows it.
const EnglishRow kEnglish[] = {
    {&TextCalibrationDone,
     "The calibration data is successfully updated.\n\nYou should have a better picture for the next "
     "scanning!"},
    {&TextInsertItem, "Please insert the item to be scanned into the scanner now."},
    {&TextCalibrationFailed,
     "The calibration process has failed.\n\nCheck if the Calibration Paper is inserted properly and the "
     "scanner is ready."},
    {&TextAbortNoScanner,
     "Scanning is aborted due to scanner either not powered on or not connected to the PC "
     "properly.\n\nPlease check the hardware and try again."},
    {&TextAbortBadFeed, "Scanning is aborted due to paper not feed properly!"},
    {&TextAbortNoPaper, "Scanning is aborted due to no paper detected!"},
    {&TextAbortByUser, "Scanning is aborted by user!"},
    {&TextAbortPaperJam, "Scanning is aborted due to paper jammed!"},
    {&TextAbortDisk, "Scanning is aborted due to out of disk space or disk damaged!"},
    {&TextAbortPortBusy, "Scanning is aborted due to I/O port busy!"},
    {&TextAbortNoMemory, "Scanning is aborted due to out of memory!"},
    {&TextFilterNone, "None"},
    {&TextFilterDescreen, "Descreen"},
    {&TextUserDefined, "User Defined"},
    {&TextFreeDiskSpace, "Free disk space"},
    {&TextImageSize, "Image size"},
    {&TextWidth, "Width"},
    {&TextHeight, "Height"},
    {&TextLanguage, "Language"},
    {&TextPredefinedSetting, "Pre-defined Setting"},
    {&TextCancel, "Cancel"},
    {&TextOK, "OK"},
    {&TextCalibrationPage, "Calibration Page"},
    {&TextCalibrationIntro,
     "To always get the best results, this dialog box will appear when you press the Calibrate button in "
     "the Custom Settings page, or in the situation that you haven't made the calibration before."},
    {&TextInsertCalibrationPaper,
     "Insert the black & white calibration paper provided , and press the Calibrate button."},
    {&TextInsertCleanPaper,
     "Insert the Clean Paper then press the Clean button. Alcohol or similar liquid solution is "
     "recommended to be dropped on the Clean Paper if the pollution can not be cleaned out by Clean Paper."},
    {&TextInformation, "Information"},
    {&TextModel, "Scanner Model: "},
    {&TextVersion, "Version: "},
    {&TextInterfaceMode, "Interface Mode: "},
    {&TextIoAddress, "I/O Address: "},
    {&TextCustomSettings, "Custom Settings"},
    {&TextBlackWhite, "Black/White"},
    {&TextGray, "Gray"},
    {&TextColor, "Color"},
    {&TextResolution, "Resolution(dpi):"},
    {&TextScanSize, "Scan size:"},
    {&TextFilter, "Filter:"},
    {&TextInvertImage, "Invert image"},
    {&TextBrightness, "Brightness"},
    {&TextContrast, "Contrast"},
    {&TextGamma, "Gamma"},
    {&TextHighlight, "Highlight"},
    {&TextShadow, "Shadow"},
    {&TextRange, "Range"},
    {&TextZoom, "Zoom +/-"},
    {&TextUnit, "Unit"},
    {&TextReset, "Reset"},
    {&TextCalibrate, "Calibrate"},
    {&TextPreview, "Preview"},
    {&TextScan, "Scan"},
    {&TextDefault, "Default"},
    {&TextPresetHelp,
     "You can use the above five pre-defined settings for a quick scan.\n\nMove cursor inside each icon "
     "and you will see the detail description for that scanning setting. If those pre-defined settings do "
     "not meet your scanning need, you can right click the icon to modify pre-setting values or use "
     "'Custom Setting' page to fine-tune your scanning parameters."},
    {&TextPresetFax, "This setting is suitable for document to be faxed!"},
    {&TextPresetOcr,
     "This setting is suitable for document to be processed by OCR software and convert to editable text!"},
    {&TextPresetEmail, "This setting is suitable for document to be sent by E-mail!"},
    {&TextPresetPhoto, "This setting is suitable for photo picture!"},
    {&TextPresetMagazine, "This setting is suitable for picture in magazines, books or other printed material!"},
    {&TextDescreenApplied, ", and 'Descreen' filter applied."},
    {&TextPresetFormat, "%s\n\nIt uses %d dpi, %s, %s%s"},
    {&TextApplyDescreenFilter, "Apply Descreen Filter"},
};

TEST(TextTables, EnglishIsTheProductsWording)
{
    // One less than the 62 user interface tables, since TextAbout is left out. A row added to or
    // dropped from kEnglish must change this number too.
    ASSERT_EQ(61u, sizeof(kEnglish) / sizeof(kEnglish[0]));
    for (const EnglishRow& row : kEnglish)
        EXPECT_STREQ(row.text, row.table->text[LangEnglish - kFirstLanguage]);
}

// language holds a LanguageId, so kFirstLanguage must be subtracted before it indexes a table;
// kLanguageNames takes the same index.
struct FixedCell {
    const LocalizedText* table;
    int language;
    const char* bytes;
};

// Translations the product fixes, in their code pages' bytes.
const FixedCell kFixedCells[] = {
    {&TextPresetFormat, LangFrench, "%s\n\nIt uses %d dpi, %s, %s%s"},
    {&TextPresetFormat, LangSpanish, "%s\n\nUsa %d dpi, %s, %s%s"},
    {&TextPresetFormat, LangItalian, "%s\n\n Usa %d dpi, %s, %s%s"},
    {&TextPresetFormat, LangGerman, "%s\n\nEs verwendet %d dpi, %s, %s%s"},
    {&TextPresetFormat, LangDutch, "%s\n\nEr wordt gescand met %d dpi, %s, %s%s"},
    {&TextDescreenApplied, LangFrench, "Appliquer le filtre"},
    {&TextDescreenApplied, LangSpanish, "Aplicar el filtro"},
    {&TextDescreenApplied, LangGerman, "Filter benutzen"},
    {&TextPaperSensor, LangEnglish, "  Paper sensor=%d"},
    {&TextPaperSensor, LangFrench, "  Paper sensor=%d"},
    {&TextPaperSensor, LangSpanish, "  Paper sensor=%d"},
    {&TextPaperSensor, LangItalian, "  Paper sensor=%d"},
    {&TextPaperSensor, LangGerman, "  Paper sensor=%d"},
    {&TextPaperSensor, LangChineseTraditional, "  Paper sensor=%d"},
    {&TextPaperSensor, LangChineseSimplified, "  \xD6\xBD\xD5\xC5\xB8\xD0\xD3\xA6 = %d"},  // cp936
    {&TextPaperSensor, LangJapanese, "  Paper sensor=%d"},
    {&TextPaperSensor, LangDutch, "Papiersensor = %d"},
    {&TextCalibrateButton, LangEnglish, "C&alibrate"},
    {&TextCalibrateButton, LangFrench, "C&alibrate"},
    {&TextCalibrateButton, LangSpanish, "C&alibrate"},
    {&TextCalibrateButton, LangItalian, "C&alibrate"},
    {&TextCalibrateButton, LangGerman, "Kalibrieren"},
    {&TextCalibrateButton, LangChineseTraditional, "\xAE\xD5\xA5\xBF"},              // cp950
    {&TextCalibrateButton, LangChineseSimplified, "\xD0\xA3\xD7\xBC"},               // cp936
    {&TextCalibrateButton, LangJapanese, "\x8F\x89\x8A\xFA\x90\xDD\x92\xE8"},        // cp932
    {&TextCalibrateButton, LangDutch, "Kalibreren"},
    {&TextCleanButton, LangEnglish, "Cle&an"},
    {&TextCleanButton, LangFrench, "Cle&an"},
    {&TextCleanButton, LangSpanish, "Cle&an"},
    {&TextCleanButton, LangItalian, "Cle&an"},
    {&TextCleanButton, LangGerman, "Reinigen"},
    {&TextCleanButton, LangChineseTraditional, "\xB2\x4D\xBC\xE4"},                  // cp950
    {&TextCleanButton, LangChineseSimplified, "\xC7\xE5\xBD\xE0"},                   // cp936
    // cp932: five half-width katakana and one full-width.
    {&TextCleanButton, LangJapanese, "\xB8\xD8\xB0\xC6\xDD\x83\x4F"},
    {&TextCleanButton, LangDutch, "Reinigen"},
};

// Compares raw bytes without decoding, so a cell saved in another encoding fails even if it would
// show the same characters in an editor. An empty or missing string is no match either.
TEST(TextTables, FixedTranslationsStandAsGiven)
{
    for (const FixedCell& c : kFixedCells)
        EXPECT_STREQ(c.bytes, c.table->text[c.language - kFirstLanguage])
            << kLanguageNames[c.language - kFirstLanguage];
}

// Complements the byte comparison: the bytes could be right while kTextCodePages names the wrong
// page for the language, and decoding would then give other characters or fail.
TEST(TextTables, FixedWideTextsDecodeAsTheyRead)
{
    // The same fixed cells, read back as characters.
    EXPECT_EQ(L"  \u7EB8\u5F20\u611F\u5E94 = %d", DecodeCell(TextPaperSensor, LangChineseSimplified - kFirstLanguage));
    // Two bytes make one character here: AE D5 becomes U+6821 and A5 BF becomes U+6B63.
    EXPECT_EQ(L"\u6821\u6B63", DecodeCell(TextCalibrateButton, LangChineseTraditional - kFirstLanguage));
    EXPECT_EQ(L"\u6E05\u6F54", DecodeCell(TextCleanButton, LangChineseTraditional - kFirstLanguage));
    // The first character is the same U+6821 as in the Traditional Chinese cell, but its cp936
    // bytes are D0 A3, so the two cells cannot share their bytes.
    EXPECT_EQ(L"\u6821\u51C6", DecodeCell(TextCalibrateButton, LangChineseSimplified - kFirstLanguage));
    EXPECT_EQ(L"\u6E05\u6D01", DecodeCell(TextCleanButton, LangChineseSimplified - kFirstLanguage));
    EXPECT_EQ(L"\u521D\u671F\u8A2D\u5B9A", DecodeCell(TextCalibrateButton, LangJapanese - kFirstLanguage));
    // Half-width katakana take one byte each in cp932 and the last character two, 83 4F, so seven
    // bytes give six characters.
    EXPECT_EQ(L"\uFF78\uFF98\uFF70\uFF86\uFF9D\u30B0", DecodeCell(TextCleanButton, LangJapanese - kFirstLanguage));
}

TEST(TextTables, MnemonicsOfCancelAndOkOnlyInTraditionalChinese)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        // Turns the language id into the loop's index, so the comparison holds for exactly one
        // pass.
        const bool traditional = language == LangChineseTraditional - kFirstLanguage;
        const std::wstring cancel = DecodeCell(TextCancel, language);
        const std::wstring ok = DecodeCell(TextOK, language);
        // Tests both directions at once: the mnemonic must be present in Traditional Chinese and
        // absent elsewhere. The search is case-sensitive, so "&c" would not count.
        EXPECT_EQ(traditional, cancel.find(L"&C") != std::wstring::npos) << kLanguageNames[language];
        EXPECT_EQ(traditional, ok.find(L"&O") != std::wstring::npos) << kLanguageNames[language];
        // The searches above look for one letter each; the other languages may not have an
        // ampersand before any letter.
        if (!traditional) {
            EXPECT_EQ(std::wstring::npos, cancel.find(L'&')) << kLanguageNames[language];
            EXPECT_EQ(std::wstring::npos, ok.find(L'&')) << kLanguageNames[language];
        }
    }
}

TEST(TextTables, AboutNamesTheProductInEveryLanguage)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        const std::wstring about = DecodeCell(TextAbout, language);
        // One list serves all languages because these parts stay untranslated. Each is searched
        // for on its own, so their order is not checked, and the line break requires a text of
        // more than one line.
        for (const wchar_t* part : {L"Norvale", L"Norvl 210", L"Dravik Inc.", L"1.00", L"\n"})
            EXPECT_NE(std::wstring::npos, about.find(part)) << kLanguageNames[language] << ": " << Printable(part);
    }
}

}  // namespace

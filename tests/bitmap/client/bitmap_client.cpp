// A program of its own that uses the data source's bitmap file class through
// the import library only: it opens a file, reads the pixels, copies the
// object and destroys one copy. Exit code 0 when every check holds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "source/ui/bitmap_file.h"
#include "tests/bitmap/bmp_maker.h"

namespace {

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const char* what)
{
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        printf("FAILED: %s\n", what);
    }
}

}  // namespace

int main()
{
    // 3 x 2 pixels, 24 bits, stored bottom-up, rows of 12 bytes.
    const BmpMaker maker = BmpMaker().Bits(24).Size(3, 2).Resolution(11812, 3938);
    const std::string path = ScratchFolder("tbmpc") + "client.bmp";
    if (!WriteBytes(path, maker.Build())) {
        printf("cannot write %s\n", path.c_str());
        return 2;
    }

    TBitmapFile* original = new TBitmapFile;
    Check(original != nullptr && GlobalHandle(original) != nullptr, "new object in global memory");
    Check(original->GetErrorCode() == TBitmapFile::errOpen, "new object: error 2");
    Check(original->Open(path.c_str()) == TRUE, "open");
    Check(original->GetErrorCode() == TBitmapFile::errNone, "error 0");
    Check(original->GetWidth() == 3 && original->GetHeight() == 2, "width and height");
    Check(original->IsUpSideDown() == TRUE, "bottom-up");
    Check(original->GetColorNum() == 1L << 24, "colour count");
    Check(original->GetXrel() == 300 && original->GetYrel() == 100, "dots per inch");
    Check(original->GetFileLength() == 54 + 24, "file length");
    Check(original->IsGrayScale() == FALSE, "not grey");
    CBitmap* bitmap = original->CreateCBitmap(nullptr, 0);
    Check(bitmap != nullptr, "bitmap made");
    const BYTE* bits = static_cast<const BYTE*>(original->GetBmpbit());
    bool same = bits != nullptr;
    for (int i = 0; same && i < 24; ++i)
        same = bits[i] == BmpMaker::PatternByte(i);
    Check(same, "pixels read");

    // The copy shares everything; after the original is destroyed only its
    // memory is given back.
    TBitmapFile* copy = new TBitmapFile(*original);
    Check(copy->GetBmpbit() == original->GetBmpbit(), "copy shares the pixels");
    Check(copy->GetBITMAPINFO() == original->GetBITMAPINFO(), "copy shares the headers");
    Check(copy->GetWidth() == 3, "copy reads the header");
    TBitmapFile* assigned = new TBitmapFile;
    *assigned = *copy;
    Check(assigned->GetRGBQUAD() == original->GetRGBQUAD(), "assignment shares the colours");
    const HBITMAP section = static_cast<HBITMAP>(bitmap->m_hObject);
    delete original;
    Check(GetObjectType(section) == 0, "the section is gone with the original");
    TBitmapFile::operator delete(copy);
    // It took the blocks over without giving back its own (it had none yet).
    TBitmapFile::operator delete(assigned);

    // A second object, opened through the class's table of virtual functions.
    TBitmapFile* other = new TBitmapFile;
    Check(other->Open((path + ".missing").c_str()) == FALSE && other->GetErrorCode() == TBitmapFile::errOpen,
          "a missing file");
    delete other;

    printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}

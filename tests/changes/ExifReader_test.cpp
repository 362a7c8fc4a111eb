/*
 * Checks ReadExifDate, which reads a byte source and returns an ExifResult with a loaded flag, a
 * readFailed flag, a count of bytes read and the date taken as a SYSTEMTIME. Fixture builders
 * assemble JPEG, Photoshop, TIFF, PNG and WAV files in memory, and each file is wrapped in a
 * MemBytes before reading. A parameterized table pairs each file with the loaded flag and the date
 * it must give, where an all-zero SYSTEMTIME means no date. Further tests cut files at every
 * length, bound how much of a large file is read, make reads fail and corrupt counts and offsets.
 * An opt-in test writes the fixtures out as fuzz seeds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <fstream>

#include "changes/ExifFixtures.h"
#include "changes/ExifReader.h"
#include "changes/MemBytes.h"

namespace stampra::test {
namespace {

using namespace exif;

// The MemBytes lives only for this call, so each read starts on a new source over the same bytes.
ExifResult Read(const Bytes& b) {
    MemBytes src(b);
    return ReadExifDate(src);
}

// Takes its arguments in calendar order but places them in SYSTEMTIME field order, where
// wDayOfWeek comes between month and day; Date(2015, 6, 1, 1, ...) sets wMonth 6, wDayOfWeek 1 and
// wDay 1.
SYSTEMTIME Date(uint16_t y, uint16_t mo, uint16_t d, uint16_t dow, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms) {
    return SYSTEMTIME{y, mo, dow, d, h, mi, s, ms};
}

// The reader returns this all-zero value when it finds no usable date, so every row without a date
// compares against it.
const SYSTEMTIME kNone{};
// 2015-06-01 was a Monday.
SYSTEMTIME Shot(uint16_t ms) { return Date(2015, 6, 1, 1, 12, 30, 45, ms); }
// Shot(ms) is the date this text parses to, with the milliseconds taken from SubSecTime.
const char* const kShot = "2015:06:01 12:30:45";

// One table row: name becomes the test name, file is the whole input, and loaded and date are the
// fields the result must carry.
struct Case {
    const char* name;
    Bytes file;
    bool loaded;
    SYSTEMTIME date;
};

// Makes gtest print a failing row by its name instead of dumping the bytes of its file.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExifReaderCases : public ::testing::TestWithParam<Case> {};

// Every row expects readFailed to be false, even rows that find no date, because a file without a
// date is not a failed read.
TEST_P(ExifReaderCases, YieldsTheRecordedDate) {
    const Case& c = GetParam();
    const ExifResult r = Read(c.file);
    EXPECT_EQ(r.loaded, c.loaded);
    EXPECT_FALSE(r.readFailed);
    EXPECT_EQ(r.date, c.date) << r.date.wYear << "-" << r.date.wMonth << "-" << r.date.wDay << " "
                              << r.date.wHour << ":" << r.date.wMinute << ":" << r.date.wSecond << "."
                              << r.date.wMilliseconds << " dow " << r.date.wDayOfWeek;
}

// The only date is DateTime in IFD0 and there is no Exif directory, so these rows test the parsing
// of the text alone, and the milliseconds stay 0.
Bytes WithDate(const std::string& text) { return Jpeg({ExifApp1(TiffBuilder().ifd0(DateTime(text)).build())}); }

// Keeps the SubSecTime text "250" but changes its TIFF type. The row with type 7 expects the
// milliseconds to be ignored, giving Shot(0).
Bytes SubSecOfType(uint16_t type) {
    Tag t = SubSec("250");
    t.type = type;
    return Jpeg({ExifApp1(TiffBuilder().ifd0(DateTime(kShot)).exif(t).build())});
}

// A DateTime value that points past the end of its APP1 segment, at a valid date in the scan.
Bytes DateOutsideSegment() {
    // The last 20 bytes of this TIFF are the date value that the segment boundary cuts off.
    Bytes tiff = TiffBuilder().ifd0(DateTime(kShot)).build();
    // The segment ends where the value begins; the value follows it in the file.
    Bytes app1 = ExifApp1(Bytes(tiff.begin(), tiff.end() - 20));
    // The value bytes sit between the APP1 segment and the end marker. A reader that ignored
    // segment bounds would still find a valid date there, yet the row expects none.
    return Cat({{0xFF, 0xD8}, app1, Bytes(tiff.end() - 20, tiff.end()), {0xFF, 0xD9}});
}

Bytes ExifPointingBackToIfd0() {
    Bytes tiff = TiffBuilder().ifd0(DateTime(kShot)).exifPointer().build();
    // The Exif directory pointer (last entry of IFD0, sorted) now names IFD0 itself.
    const size_t valueAt = 8 + 2 + 12 + 8;
    // The row expects the reader not to loop through IFD0 again and still to return the IFD0 date,
    // with 0 milliseconds.
    tiff[valueAt] = 8;
    return Jpeg({ExifApp1(tiff)});
}

// The rows fix several rules. "2500" gives 250 ms and "5" gives 500 ms, so SubSecTime is read as a
// decimal fraction cut to three digits. The first APP1 holding a TIFF wins over later ones. A
// Photoshop 1058 resource without a TIFF is passed over for the next one. A malformed DateTime
// still reports loaded but gives the all-zero date. The last argument names each test after
// Case::name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Files, ExifReaderCases,
    ::testing::Values(
        Case{"JpegLittleEndianExifApp1", Jpeg({Jfif(), ExifApp1(CameraTiff(kShot, "250"))}), true, Shot(250)},
        Case{"JpegBigEndianExifApp1", Jpeg({ExifApp1(CameraTiff(kShot, "5", true))}), true, Shot(500)},
        Case{"App1WithoutExifSignature", Jpeg({BareApp1(CameraTiff(kShot, "25"))}), true, Shot(250)},
        Case{"XmpApp1BeforeExif", Jpeg({XmpApp1(), ExifApp1(CameraTiff(kShot, "250", true))}), true, Shot(250)},
        Case{"FirstApp1WithoutTiff", Jpeg({Segment(0xE1, Text(std::string("Exif\0\0MX\0*", 10) + "junk")), ExifApp1(CameraTiff(kShot))}), true, Shot(0)},
        Case{"FirstTiffApp1Wins", Jpeg({ExifApp1(CameraTiff("2001:01:01 00:00:00")), ExifApp1(CameraTiff(kShot))}), true, Date(2001, 1, 1, 1, 0, 0, 0, 0)},
        Case{"JpegFillBytesBeforeMarkers", Cat({{0xFF, 0xD8, 0xFF, 0xFF}, ExifApp1(CameraTiff(kShot))}), true, Shot(0)},
        Case{"PhotoshopResource1058AmongOthers",
             Psd({PsdResource(1005, "", Bytes(16, 1)), PsdResource(1028, "ab", Bytes(5, 2)), PsdResource(1058, "x", CameraTiff(kShot, "250", true)), PsdResource(1036, "", Bytes(9, 3))}),
             true, Shot(250)},
        Case{"Photoshop1058WithoutTiffThenWithTiff",
             Psd({PsdResource(1058, "abc", Text("not tiff")), PsdResource(1058, "odd", CameraTiff(kShot, "5"))}), true, Shot(500)},
        Case{"PhotoshopWithout1058", Psd({PsdResource(1005, "", Bytes(16, 1))}), false, kNone},
        Case{"TiffFileLittleEndian", Cat({CameraTiff(kShot, "25"), Bytes(1000, 0)}), true, Shot(250)},
        Case{"TiffFileBigEndian", CameraTiff(kShot, "250", true), true, Shot(250)},
        Case{"SubSecTime2500", Jpeg({ExifApp1(CameraTiff(kShot, "2500"))}), true, Shot(250)},
        Case{"SubSecTime5", Jpeg({ExifApp1(CameraTiff(kShot, "5"))}), true, Shot(500)},
        Case{"SubSecTimeEmpty", Jpeg({ExifApp1(CameraTiff(kShot, ""))}), true, Shot(0)},
        Case{"SubSecTimeNotDigits", Jpeg({ExifApp1(CameraTiff(kShot, "-5"))}), true, Shot(0)},
        Case{"SubSecTimeUndefinedType", SubSecOfType(7), true, Shot(0)},
        Case{"SubSecTimeAbsent", Jpeg({ExifApp1(CameraTiff(kShot))}), true, Shot(0)},
        Case{"NoExifDirectory", WithDate(kShot), true, Shot(0)},
        Case{"ExifDirectoryIsIfd0", ExifPointingBackToIfd0(), true, Shot(0)},
        Case{"AnySeparatorsBetweenTimeParts", WithDate("2016:02:29T23-59-59"), true, Date(2016, 2, 29, 1, 23, 59, 59, 0)},
        Case{"DateTimeTooShort", WithDate("2015:06:01 12:30:4"), true, kNone},
        Case{"DateTimeTooLong", WithDate("2015:06:01 12:30:45.25"), true, kNone},
        Case{"DateTimeWrongSeparators", WithDate("2015-06-01 12:30:45"), true, kNone},
        Case{"DateTimeZero", WithDate("0000:00:00 00:00:00"), true, kNone},
        Case{"DateTime30February", WithDate("2016:02:30 12:00:00"), true, kNone},
        Case{"DateTime29FebruaryOfCommonYear", WithDate("2100:02:29 12:00:00"), true, kNone},
        Case{"DateTimeHour24", WithDate("2015:06:01 24:00:00"), true, kNone},
        Case{"DateTimeSignedPart", WithDate("2015:+6:01 12:30:45"), true, kNone},
        Case{"OnlyDateTimeOriginal", Jpeg({ExifApp1(TiffBuilder().exif(Ascii(0x9003, kShot)).exif(Ascii(0x9004, kShot)).build())}), true, kNone},
        Case{"DateTimeNotAscii", [] { Tag t = DateTime(kShot); t.type = 7; return Jpeg({ExifApp1(TiffBuilder().ifd0(t).build())}); }(), true, kNone},
        Case{"DateValueOutsideItsSegment", DateOutsideSegment(), true, kNone},
        Case{"PngWithExifChunk", Png(CameraTiff(kShot)), false, kNone},
        Case{"Wav", Wav(), false, kNone},
        Case{"ExifSignatureStartsNoFile", Cat({Text(std::string("Exif\0\0", 6)), CameraTiff(kShot)}), false, kNone},
        Case{"Empty", Bytes{}, false, kNone},
        Case{"JpegWithoutApp1", Jpeg({Jfif()}), false, kNone},
        Case{"PsbVersion2", [] { Bytes b = Psd({PsdResource(1058, "", CameraTiff(kShot))}); b[5] = 2; return b; }(), false, kNone}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A file cut at any byte: never a crash, never a date from the missing part. The date appears
// exactly once the structure that holds it is complete.
TEST(ExifReader, TruncatedAtEveryLength) {
    const Bytes tiff = CameraTiff(kShot, "250", true);
    const Bytes app1 = ExifApp1(tiff);
    const Bytes jpeg = Jpeg({Jfif(), XmpApp1(), app1}, 32);
    // The end of the Exif APP1: the 2-byte start marker plus the three segments. A cut at or past
    // it must give the date; any shorter cut gives none.
    const size_t jpegMetadataEnd = 2 + Jfif().size() + XmpApp1().size() + app1.size();
    const Bytes psd = Psd({PsdResource(1005, "a", Bytes(3, 1)), PsdResource(1058, "", tiff)});
    // 26-byte Photoshop header, the 4-byte length of an empty colour mode section and the 4-byte
    // length of the resource section, then both resources, so the date must appear exactly once
    // the 1058 resource is whole.
    const size_t psdResourcesEnd = 26 + 4 + 4 + PsdResource(1005, "a", Bytes(3, 1)).size() + PsdResource(1058, "", tiff).size();
    // n runs up to and including the full size, so the uncut file is checked too.
    for (size_t n = 0; n <= jpeg.size(); ++n) {
        const ExifResult r = Read(Bytes(jpeg.begin(), jpeg.begin() + n));
        EXPECT_EQ(r.date, n >= jpegMetadataEnd ? Shot(250) : kNone) << "JPEG cut at " << n;
    }
    for (size_t n = 0; n <= psd.size(); ++n) {
        const ExifResult r = Read(Bytes(psd.begin(), psd.begin() + n));
        EXPECT_EQ(r.date, n >= psdResourcesEnd ? Shot(250) : kNone) << "Photoshop cut at " << n;
    }
    // A TIFF file has no outer length; its date text is the last thing in it.
    for (size_t n = 0; n <= tiff.size(); ++n) {
        const ExifResult r = Read(Bytes(tiff.begin(), tiff.begin() + n));
        EXPECT_EQ(r.date, n == tiff.size() ? Shot(250) : kNone) << "TIFF cut at " << n;
    }
}

TEST(ExifReader, ReadsOnlyTheMetadataOfALargeImage) {
    // Puts a segment of about 60 KB before the Exif APP1, so reaching the date means skipping it
    // rather than reading through it.
    Bytes bigXmp = Segment(0xE1, Cat({Text("http://ns.adobe.com/xap/1.0/"), Bytes(60000, ' ')}));
    const Bytes file = Jpeg({Jfif(), bigXmp, ExifApp1(CameraTiff(kShot, "250"))}, 8 << 20);
    MemBytes src(file);
    const ExifResult r = ReadExifDate(src);
    EXPECT_EQ(r.date, Shot(250));
    // At most three 4096-byte blocks, far less than the padded segment the reader has to pass.
    EXPECT_LE(r.bytesRead, 3u * 4096);
    EXPECT_LE(src.reads, 3);
}

TEST(ExifReader, ReportsAFailedRead) {
    const Bytes file = Jpeg({XmpApp1(), ExifApp1(CameraTiff(kShot))}, 10000);
    // The second MemBytes argument, 10 and then 6000, is the point where the source is built to
    // fail. The second file places its Exif APP1 after a 9000-byte APP2 segment, past that point.
    MemBytes failsEarly(file, 10);
    EXPECT_TRUE(ReadExifDate(failsEarly).readFailed);
    const Bytes spread = Jpeg({Segment(0xE2, Bytes(9000, 0)), ExifApp1(CameraTiff(kShot))});
    MemBytes failsLater(spread, 6000);
    const ExifResult r = ReadExifDate(failsLater);
    EXPECT_TRUE(r.readFailed);
    // Even when a failure comes late, no partial or guessed date may be reported.
    EXPECT_EQ(r.date, kNone);
}

TEST(ExifReader, CountsAndOffsetsBeyondTheFileAreNoDate) {
    TiffBuilder t;
    Bytes tiff = t.ifd0(DateTime(kShot)).build();
    Bytes hugeCount = tiff;
    // The TIFF header is 8 bytes, so the IFD0 entry count sits at bytes 8 and 9.
    hugeCount[8] = 0xFF;  // IFD0 entry count 0xFFFF
    hugeCount[9] = 0xFF;
    Bytes farIfd = tiff;
    // Byte 7 is the top byte of the IFD0 offset, which the existing comment shows is
    // little-endian.
    farIfd[7] = 0x7F;  // IFD0 at 0x7F000008
    Bytes hugeValueCount = tiff;
    // 8+2 reaches the first entry, +4 skips its tag and type, and +3 is the top byte of its count.
    // Each corrupted file is read both bare and inside a JPEG APP1.
    hugeValueCount[8 + 2 + 4 + 3] = 0x40;  // DateTime count 0x40000014
    for (const Bytes& b : {hugeCount, farIfd, hugeValueCount}) {
        EXPECT_EQ(Read(b).date, kNone);
        EXPECT_EQ(Read(Jpeg({ExifApp1(b)})).date, kNone);
    }
}

// Writes the fixtures as seeds for the fuzz target: STAMPRA_WRITE_EXIF_SEEDS=<folder>.
TEST(ExifReader, WriteFuzzSeedsWhenAsked) {
    const char* dir = std::getenv("STAMPRA_WRITE_EXIF_SEEDS");
    // Skipped unless the variable is set, so ordinary runs write nothing.
    if (dir == nullptr) GTEST_SKIP();
    int i = 0;
    for (const Bytes& b : {Jpeg({Jfif(), XmpApp1(), ExifApp1(CameraTiff(kShot, "250"))}, 16),
                           Jpeg({BareApp1(CameraTiff(kShot, "5", true))}, 16),
                           Psd({PsdResource(1028, "ab", Bytes(5, 2)), PsdResource(1058, "x", CameraTiff(kShot, "25", true))}),
                           CameraTiff(kShot, "2500"), CameraTiff(kShot, "", true), WithDate("2016:02:30 12:00:00"),
                           Png(CameraTiff(kShot)), Wav()}) {
        // The files are named seed0, seed1 and so on in list order; an existing file of the same
        // name is truncated and rewritten.
        std::ofstream out(std::string(dir) + "/seed" + std::to_string(i++), std::ios::binary);
        // Writes raw bytes; binary mode keeps newline bytes unchanged on platforms that translate
        // them.
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
}

}  // namespace
}  // namespace stampra::test

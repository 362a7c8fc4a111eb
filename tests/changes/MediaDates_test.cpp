#include <gtest/gtest.h>

#include <cstring>

#include "changes/MediaDates.h"
#include "changes/MediaFixtures.h"
#include "changes/MemBytes.h"

namespace stampra::test {
namespace {

using namespace exif;

TakenResult Read(const Bytes& b) {
    MemBytes src(b);
    return ReadTakenDate(src);
}

TEST(ReadTakenDate, EveryFormatAndFallback) {
    for (const Sample& s : MediaSamples()) {
        const TakenResult r = Read(s.bytes);
        // A zero movie date is the writer saying it knew none: passed over like other files.
        EXPECT_EQ(r.media, s.name != "3gp-zero-time") << s.name;
        EXPECT_EQ(r.date, s.taken.date) << s.name;
        EXPECT_EQ(r.utc, s.taken.utc) << s.name;
        EXPECT_FALSE(r.readFailed) << s.name;
    }
}

// A cut file yields no date or one the file holds (a fallback when the cut falls in the value of
// the first choice), and reads nothing beyond its end.
TEST(ReadTakenDate, TruncatedAtEveryLength) {
    const char* const names[] = {"jpeg-original-le", "nef-exif-in-subifd-be", "heic-iloc1-offsets8-le", "cr3-le",
                                 "mov-v1-moov-last", "png-exif-after-idat-be", "webp-exif-header-be"};
    for (const Sample& s : MediaSamples()) {
        if (std::find_if(std::begin(names), std::end(names), [&](const char* n) { return s.name == n; }) == std::end(names))
            continue;
        for (size_t length = 0; length < s.bytes.size(); ++length) {
            const Bytes cut(s.bytes.begin(), s.bytes.begin() + static_cast<ptrdiff_t>(length));
            const TakenResult r = Read(cut);
            SYSTEMTIME other;
            ASSERT_TRUE(ParseExifDateTime(kOtherDate, 19, other));
            other.wMilliseconds = r.date.wMilliseconds;  // its SubSecTime
            if (r.date.wYear != 0 && r.date != s.taken.date) {
                EXPECT_EQ(r.date, other) << s.name << " cut at " << length;
            }
            EXPECT_LE(r.bytesRead, cut.size()) << s.name;
        }
    }
}

TEST(ReadTakenDate, OffsetTimeOriginal) {
    struct Case {
        const char* offset;
        bool utc;
        SYSTEMTIME date;
    };
    for (const Case& k : {Case{"+02:00", true, ShotAt(10, 250)}, Case{"-05:30", true, SYSTEMTIME{2015, 6, 1, 1, 18, 0, 45, 250}},
                          Case{"+00:00", true, ShotAt(12, 250)}, Case{"+25:00", false, ShotAt(12, 250)},
                          Case{"02:00", false, ShotAt(12, 250)}, Case{"+2:00", false, ShotAt(12, 250)},
                          Case{"   :  ", false, ShotAt(12, 250)}}) {
        const Dates d{.original = kShotDate, .originalSub = "250", .offsetOriginal = k.offset};
        const TakenResult r = Read(Jpeg({ExifApp1(ShotTiff(d, true).build())}));
        EXPECT_EQ(r.utc, k.utc) << k.offset;
        EXPECT_EQ(r.date, k.date) << k.offset;
    }
    // The offset belongs to DateTimeOriginal: the fallbacks stay local time.
    const Dates digitized{.digitized = kShotDate, .offsetOriginal = "+02:00"};
    const TakenResult r = Read(ShotTiff(digitized).build());
    EXPECT_FALSE(r.utc);
    EXPECT_EQ(r.date, ShotAt(12, 0));
    // An offset across the year's end, and one that would leave the range of file times.
    const Dates newYear{.original = "2000:01:01 00:30:00", .offsetOriginal = "+01:00"};
    EXPECT_EQ(Read(ShotTiff(newYear).build()).date, (SYSTEMTIME{1999, 12, 5, 31, 23, 30, 0, 0}));
    const Dates first{.original = "1601:01:01 00:30:00", .offsetOriginal = "+01:00"};
    const TakenResult early = Read(ShotTiff(first).build());
    EXPECT_FALSE(early.utc);
    EXPECT_EQ(early.date, (SYSTEMTIME{1601, 1, 1, 1, 0, 30, 0, 0}));
}

TEST(ReadTakenDate, OtherFilesAreNoMedia) {
    for (const Bytes& b : {Bytes{}, Text("plain text notes\n"), Wav(), Bytes{0xFF, 0xD8}, Text("RIFF\4\0\0\0AVI LIST"),
                           Text("%PDF-1.7\n")}) {
        const TakenResult r = Read(b);
        EXPECT_FALSE(r.media) << b.size();
        EXPECT_EQ(r.date, SYSTEMTIME{});
    }
}

TEST(ReadTakenDate, FailedReadIsNoDateAndSaysSo) {
    const Bytes b = MediaSamples().front().bytes;
    MemBytes src(b, 0);
    const TakenResult r = ReadTakenDate(src);
    EXPECT_TRUE(r.readFailed);
    EXPECT_FALSE(r.media);
    EXPECT_EQ(r.date, SYSTEMTIME{});
}

// Camera-size files cost a few blocks: the metadata at the start, or the box headers on the way
// to a movie header behind the media data. Crafted files stop at the budget.
TEST(ReadTakenDate, ReadsABoundedPartOfTheFile) {
    const Dates d{.original = kShotDate, .originalSub = "250"};
    const TakenResult jpeg = Read(Jpeg({Jfif(), ExifApp1(ShotTiff(d).build())}, 8 << 20));
    EXPECT_EQ(jpeg.date, ShotAt(12, 250));
    EXPECT_LE(jpeg.bytesRead, 2u * 4096);

    const Bytes media(8 << 20, 0x11);
    const Bytes movie = Cat({Ftyp("qt  ", {"qt  "}), Box("mdat", media), Box("moov", Mvhd(3516006645))});
    const TakenResult mov = Read(movie);
    EXPECT_EQ(mov.date, ShotAt(12, 0));
    EXPECT_LE(mov.bytesRead, 3u * 4096);

    // Thousands of empty chunks, boxes or segments before the metadata.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 3000; ++i) png = Cat({png, Bytes(8, 0), Bytes(4096 - 12, 0), Bytes(4, 0)});
    Bytes isoPad = Ftyp("isom", {"isom"});
    for (int i = 0; i < 2000; ++i) isoPad = Cat({isoPad, Box("free", Bytes(4096, 0))});
    for (const Bytes& b : {png, Cat({isoPad, Box("moov", Mvhd(3516006645))})}) {
        const TakenResult r = Read(b);
        EXPECT_LE(r.bytesRead, kTakenReadBudget);
        EXPECT_EQ(r.date, SYSTEMTIME{});
    }
}

// Structures that point into themselves or claim more than there is.
TEST(ReadTakenDate, DamagedStructuresAreNoDate) {
    const Dates d{.original = kShotDate};
    const Bytes heicGood = HeifFile(ShotTiff(d).build());
    // Every 32-bit field of the HEIF boxes set to its largest value in turn.
    for (size_t at = 0; at + 4 <= heicGood.size() && at < 400; ++at) {
        Bytes b = heicGood;
        std::fill(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at) + 4, 0xFF);
        const TakenResult r = Read(b);
        if (r.date.wYear != 0) {
            EXPECT_EQ(r.date, ShotAt(12, 0)) << at;
        }
    }
    // A box of size 0 runs to the end of the file; a 64-bit size beyond it is no box.
    EXPECT_EQ(Read(Cat({Ftyp("isom", {}), Cat({Be32(0), Text("moov"), Mvhd(3516006645)})})).date, ShotAt(12, 0));
    EXPECT_EQ(Read(Cat({Ftyp("isom", {}), Be32(1), Text("moov"), Be64(~0ull), Mvhd(3516006645)})).date, SYSTEMTIME{});
    // A SubIFD list that points at IFD0 again.
    TiffBuilder t;
    t.ifd0(Tag{0x014A, 4, 1, t.U32(8)}).ifd0(DateTime(kShotDate));
    EXPECT_EQ(Read(t.build()).date, ShotAt(12, 0));
}

}  // namespace
}  // namespace stampra::test

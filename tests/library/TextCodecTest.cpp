// Zero-run packing and lenient Base64, the two layers under the clipboard texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/Base64.h"
#include "library/ZeroRunPack.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Checks zero-run packing and Base64 in both directions, with exact bytes for small inputs and
// round trips for large ones. A packed run of zeros is a zero byte followed by its count, while
// other bytes stand for themselves. Unpacking refuses bad input and leaves the output alone,
// whereas Base64 decoding skips what it doesn't know and returns the bytes it could complete.
Bytes pack(const Bytes& b) { return packZeroRuns(b.data(), b.size()); }

TEST(ZeroRunPack, PacksRunsIntoCountedPairs) {
    EXPECT_EQ(pack({1, 0, 0, 0, 2}), (Bytes{1, 0, 3, 2}));
    // A count fits one byte, so 300 zeros are split into 255 and 45 (0x2d). Exactly 255 need one
    // pair and no empty second one.
    EXPECT_EQ(pack(Bytes(300, 0)), (Bytes{0, 0xff, 0, 0x2d}));
    EXPECT_EQ(pack(Bytes(255, 0)), (Bytes{0, 0xff}));
    EXPECT_EQ(pack({0}), (Bytes{0, 1}));
    EXPECT_EQ(pack({}), Bytes{});
}

TEST(ZeroRunPack, UnpackRoundTripsAndRefusesBadInput) {
    Bytes image;
    // Holds stretches of 290 zeros, longer than one pair can count, and single zeros between other
    // bytes.
    for (int i = 0; i < 5000; ++i) image.push_back(static_cast<unsigned char>((i % 7 == 0 || i % 600 < 290) ? 0 : i));
    const Bytes packed = pack(image);
    EXPECT_LT(packed.size(), image.size());
    Bytes out;
    ASSERT_TRUE(unpackZeroRuns(packed.data(), packed.size(), image.size(), out));
    EXPECT_EQ(out, image);

    const Bytes untouched = {9, 9};
    out = untouched;
    // The final zero has no count after it, so the input is incomplete.
    const Bytes dangling = {1, 2, 0};
    EXPECT_FALSE(unpackZeroRuns(dangling.data(), dangling.size(), 100, out));
    // One byte less than the image needs; the exact size was accepted above.
    EXPECT_FALSE(unpackZeroRuns(packed.data(), packed.size(), image.size() - 1, out)) << "over the cap";
    EXPECT_EQ(out, untouched);

    // A count of zero is valid and adds nothing, leaving the 5 and the 6.
    const Bytes zeroCount = {5, 0, 0, 6};
    ASSERT_TRUE(unpackZeroRuns(zeroCount.data(), zeroCount.size(), 100, out));
    EXPECT_EQ(out, (Bytes{5, 6}));
}

TEST(Base64, EncodesStandardAlphabetWithPadding) {
    const std::string text = "Man is distinguished";
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(encodeBase64(bytes.data(), bytes.size()), "TWFuIGlzIGRpc3Rpbmd1aXNoZWQ=");
    const Bytes all = {0xfb, 0xff, 0xbf, 0x00, 0x10};
    // Five bytes make one full group of three and a rest of two, hence one padding sign. Four
    // bytes leave a rest of one and need two.
    EXPECT_EQ(encodeBase64(all.data(), all.size()), "+/+/ABA=");
    EXPECT_EQ(encodeBase64(all.data(), 4), "+/+/AA==");
    EXPECT_EQ(encodeBase64(nullptr, 0), "");
}

TEST(Base64, DecodeSkipsForeignCharactersAndStopsAtPadding) {
    const Bytes all = {0xfb, 0xff, 0xbf, 0x00, 0x10};
    EXPECT_EQ(decodeBase64Lenient("+/+/ABA="), all);
    EXPECT_EQ(decodeBase64Lenient("> +/+/\r\n  AB\tA\"\xC3\xA4"), all) << "quoting, wrapping, other letters";
    EXPECT_EQ(decodeBase64Lenient("+/+/ABA"), all) << "padding cut off";
    // Valid letters after the padding sign are ignored, so just the first three bytes come out.
    EXPECT_EQ(decodeBase64Lenient("+/+/=ABA"), (Bytes{0xfb, 0xff, 0xbf}));
    EXPECT_EQ(decodeBase64Lenient("Q"), Bytes{}) << "six bits make no byte";
    Bytes big(100000);
    // Adding i >> 8 keeps the pattern from repeating every 256 bytes, so lost or swapped blocks
    // would show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 31 + (i >> 8));
    EXPECT_EQ(decodeBase64Lenient(encodeBase64(big.data(), big.size())), big);
}

}  // namespace

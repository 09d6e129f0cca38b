/*
 * Checks the engine's field table: its byte hash, the order entries come out in, substring lookup
 * on keys, and lookup by UTF-16 names through NameKey. Entries go in with Store, keyed by string
 * and carrying a FieldDescriptor. They are read back through Find, Ordered and Containing, and
 * dropped with Clear. The tests pin exact hash values and orders, so a change to the hash or to
 * the bucket walk shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "armat/Text.h"
#include "engine/FieldTable.h"
#include "engine/NameKey.h"

namespace armat {
namespace {

// Turns the entry pointers from Ordered or Containing into their key strings, keeping their order,
// so a whole sequence can be compared in one assertion.
std::vector<std::string> Keys(const std::vector<const FieldTable::Entry*>& entries) {
    std::vector<std::string> keys;
    for (const auto* e : entries)
        keys.emplace_back(e->key);
    return keys;
}

TEST(FieldTable, HashTakesBytesAsSigned) {
    EXPECT_EQ(FieldTable::Hash(""), 0u);
    // A single byte hashes to its own value, 88 for 'X'. That value is also the bucket X falls in
    // for the ordering test below.
    EXPECT_EQ(FieldTable::Hash("X"), 88u);
    EXPECT_EQ(FieldTable::Hash("Name"), 2912417u);
    // "Größe" in UTF-8: the bytes above 0x7F count as negative.
    EXPECT_EQ(FieldTable::Hash("Gr\xC3\xB6\xC3\x9F"
                               "e"),
              1591310041u);
}

TEST(FieldTable, IterationIsByBucketThenNewestFirst) {
    // Aab and Hja share bucket 2813; Aac lies in 2814, X in 88.
    FieldTable t;
    t.Store("Aac", {});
    t.Store("Aab", {});
    t.Store("X", {});
    t.Store("Hja", {});
    // Bucket 88 comes first. Bucket 2813 follows, with Hja ahead of Aab because Hja was stored
    // later. Bucket 2814 with Aac comes last.
    EXPECT_EQ(Keys(t.Ordered()), (std::vector<std::string>{"X", "Hja", "Aab", "Aac"}));
    FieldDescriptor replaced;
    replaced.offset = 9;
    t.Store("Aab", replaced);  // in place: the order stays
    EXPECT_EQ(Keys(t.Ordered()), (std::vector<std::string>{"X", "Hja", "Aab", "Aac"}));
    EXPECT_EQ(t.Find("Aab")->offset, 9u);
    EXPECT_EQ(t.Size(), 4u);
    // Lookup is case-sensitive, so a key that differs only in case finds nothing.
    EXPECT_EQ(t.Find("aab"), nullptr);
}

TEST(FieldTable, ContainingFollowsIterationOrderAndSeesNewKeys) {
    FieldTable t;
    t.Store("S.Aab", {});
    t.Store("TS.X", {});
    t.Store("S", {});
    // Containing matches the text anywhere in the key, so TS.X counts while the bare S, lacking
    // the dot, does not.
    EXPECT_EQ(t.Containing("S.").size(), 2u);
    t.Store("Other.S.Y", {});
    const auto keys = Keys(t.Containing("S."));
    EXPECT_EQ(keys.size(), 3u);
    std::vector<std::string> expected;
    // The expected list is rebuilt by filtering Ordered, so the comparison holds whichever buckets
    // the keys fall in.
    for (const auto* e : t.Ordered()) {
        if (e->key.find("S.") != std::string_view::npos) expected.emplace_back(e->key);
    }
    EXPECT_EQ(keys, expected);
    t.Clear();
    EXPECT_TRUE(t.Containing("S.").empty());
    EXPECT_TRUE(t.Ordered().empty());
}

TEST(FieldTable, NamesFromCallsFindTheirKeysAtEveryLength) {
    // The four-at-a-time hashing must agree with the plain rule for every tail length.
    const std::string all = "abcdefghijklmnopqrstu\xC3\xA9";
    FieldTable t;
    for (std::size_t n = 0; n <= all.size(); ++n) {
        FieldDescriptor d;
        d.offset = static_cast<std::uint32_t>(n);
        // Every prefix of the string is stored, from empty to full. Each is tagged with its own
        // length in offset, so a hit shows which prefix matched.
        t.Store(all.substr(0, n), d);
    }
    std::uint32_t plain = 0;
    for (char b : all.substr(0, 13))
        plain = FieldTable::HashStep(plain, b);
    EXPECT_EQ(FieldTable::Hash(all.substr(0, 13)), plain);
    for (std::size_t n = 0; n <= all.size(); ++n) {
        // The last two bytes form one UTF-8 character, so the prefix that cuts it in half has no
        // UTF-16 form and is skipped.
        if (n == all.size() - 1) continue;  // half a character
        const std::u16string name = Utf8ToUtf16(all.substr(0, n));
        const FieldDescriptor* d = NameKey(name.c_str()).FindIn(t);
        ASSERT_NE(d, nullptr) << n;
        EXPECT_EQ(d->offset, n);
    }
    // A name one character longer than any key must miss, and so must a case change in the tenth
    // character.
    EXPECT_EQ(NameKey(u"abcdefghijklmnopqrstuv").FindIn(t), nullptr);
    EXPECT_EQ(NameKey(u"abcdefghiJ").FindIn(t), nullptr);
    EXPECT_NE(NameKey(nullptr).FindIn(t), nullptr);  // a null name is the empty key
}

}  // namespace
}  // namespace armat

// Resource tree reading, rebuilding and icon replacement on programs built by MinGW for the
// tests and on Wine's own programs, in both image forms, and the resources / set-icon verbs.
#include "Commands.h"
#include "PeBuilder.h"
#include "Sha256.h"
#include "TestSupport.h"
#include "container/uResourceTree.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#ifdef _WIN32
#include <windows.h>
#endif

using namespace testing_support;
namespace fs = std::filesystem;

// The verbs write through these; the tests capture what they print.
static std::string CapturedOut, CapturedErr;
// Each message gets its own trailing newline, so a test can look for a whole message in
// CapturedErr.
void PrintError(const std::string& message) { CapturedErr += message + "\n"; }
// Appends the raw bytes with nothing added, so CapturedOut holds exactly what a verb printed until
// a test clears it.
void WriteStdout(const void* data, size_t size) { CapturedOut.append(static_cast<const char*>(data), size); }

namespace {

// Every resource fixture is taken from the folder named by the KESTRIN_RESOURCE_FIXTURES
// environment variable.
fs::path ResFixture(const std::string& name) { return EnvPath("KESTRIN_RESOURCE_FIXTURES") / name; }

// One resource as a comparable record: type, name, language, code page, bytes.
using TRecord = std::tuple<std::string, std::string, uint32_t, uint32_t, Bytes>;

// String names are wrapped in single quotes and numbers are left bare, so a type named "10" and
// the type number 10 give different keys, such as "'HELLO'" against "10".
std::string IdOf(const TResourceItem& n) { return n.Named ? "'" + Utf16ToUtf8(n.WideName) + "'" : std::to_string(n.Number); }

// Walks the tree's three levels (type, name, language) and makes one record per language leaf, in
// the tree's child order. Comparing two such vectors therefore also checks that the order was
// kept.
std::vector<TRecord> Records(const TResourceDataOperator& op) {
    std::vector<TRecord> out;
    for (const auto& t : op.Root->Children)
        for (const auto& n : t->Children)
            for (const auto& l : n->Children)
                out.emplace_back(IdOf(*t), IdOf(*n), l->Id, l->CodePage,
                                 Bytes(l->Data.Memory(), l->Data.Memory() + l->DataSize()));
    return out;
}

// The image and the operator are local, so each record copies its bytes out before they go. When
// given, damaged receives the operator's count of entries it could not read.
std::vector<TRecord> Records(const std::string& file, unsigned* damaged = nullptr) {
    TPEImage image(file);
    TResourceDataOperator op(image.FindSection(".rsrc"));
    if (damaged) *damaged = op.DamagedEntries;
    return Records(op);
}

// An ICO directory entry is 16 bytes. Its first 12 bytes must match the first 12 of a 14-byte
// group entry, whose last two bytes hold the icon's id instead of a file offset.
struct TIcoImage {
    Bytes Entry;  // the first 12 bytes of its directory entry
    Bytes Data;
};

// Reads the 6-byte header with the image count at offset 4, then 16-byte entries with each image's
// size at +8 and file offset at +12. With a count of 3, the entries sit at 6, 22 and 38, so the
// file needs at least 54 bytes.
std::vector<TIcoImage> ParseIco(const Bytes& f) {
    std::vector<TIcoImage> out;
    if (f.size() < 6) return out;
    unsigned n = GetLE16(f.data() + 4);
    // Entries that would run past the file end the loop quietly, so a short table gives fewer
    // images rather than an error.
    for (unsigned i = 0; i < n && 6 + 16 * (i + 1) <= f.size(); ++i) {
        const uint8_t* e = f.data() + 6 + 16 * i;
        uint32_t size = GetLE32(e + 8), offset = GetLE32(e + 12);
        // The sum is taken in 64 bits so a large offset cannot wrap around. Any image running past
        // the end empties the whole result.
        if (offset + uint64_t(size) > f.size()) return {};
        out.push_back({Bytes(e, e + 12), Bytes(f.begin() + offset, f.begin() + offset + size)});
    }
    return out;
}

std::string Copy(const TempDir& dir, const fs::path& from, const std::string& name) {
    // Overwriting lets one temporary folder be refilled with the same name on each pass of a loop.
    fs::copy_file(from, dir.Path() / name, fs::copy_options::overwrite_existing);
    return dir.File(name);
}

bool SetIcon(const std::string& exe, const fs::path& ico, const std::string& group = "MAINICON") {
    // The icon is opened read-only and shared, and the result of ReplaceIconFromStream is passed
    // straight back: false when nothing was replaced.
    TFileStream icon(NativePath(ico), fmOpenRead | fmShareDenyNone);
    return ReplaceIconFromStream(exe, icon, group);
}

// Runs a Windows program: directly when the tests run under Wine, else not at all.
int RunProgram(const std::string& exe, const std::string& arguments = std::string()) {
#ifdef _WIN32
    std::string command = "\"" + exe + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Returns -1 when the process cannot be created at all, which keeps that case apart from any
    // real exit code.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    // This value stays the result when the 20-second wait runs out and the process is killed, so a
    // hung program does not report the kill code.
    DWORD code = 259;
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
#else
    (void)exe; (void)arguments;
    // The same value for every program off Windows, so comparing two runs there always agrees.
    return -2;
#endif
}

// An independent walk over a rebuilt section: where the name strings and the data lie.
struct TLayout {
    // NameOffsets collects the section offsets of name strings; DataRvas collects the address
    // stored in each data entry the walk reaches.
    std::vector<uint32_t> NameOffsets, DataRvas;
    // Cleared by any directory or entry that does not fit in the section, and by an entry of the
    // wrong kind for its level.
    bool Ok = true;
};
// Level 0 is the root, and each high-bit offset steps one level down. Only at level 2 may an entry
// point at a 16-byte data entry, whose first word is the data address.
void Walk(const uint8_t* b, uint32_t size, uint32_t dir, int level, TLayout& out) {
    // The level limit ends a walk through directories that point back at themselves; a directory
    // needs its 16-byte header inside the section.
    if (level > 3 || dir + 16 > size) { out.Ok = false; return; }
    // The named-entry count and the id-entry count from the header are added, since both kinds of
    // entry follow the header together.
    unsigned n = GetLE16(b + dir + 12) + GetLE16(b + dir + 14);
    for (unsigned i = 0; i < n; ++i) {
        uint32_t e = dir + 16 + 8 * i;
        if (e + 8 > size) { out.Ok = false; return; }
        uint32_t name = GetLE32(b + e), off = GetLE32(b + e + 4);
        if (HighBitSet(name)) out.NameOffsets.push_back(ClearHighBit(name));
        if (HighBitSet(off)) Walk(b, size, ClearHighBit(off), level + 1, out);
        else if (level == 2 && off + 16 <= size) out.DataRvas.push_back(GetLE32(b + off));
        else out.Ok = false;
    }
}

// The section layout a loader expects: section table in address order without holes,
// SizeOfImage covering the last, every raw block inside the file and not overlapping.
void ExpectSoundLayout(const std::string& file) {
    TPEImage image(file);
    ASSERT_TRUE(image.NTHeaders);
    // Each section must start where the one before it ends, rounded up to this alignment. For
    // example, address 0x1000 with virtual size 0x1234 and alignment 0x1000 means the next section
    // is expected at 0x3000.
    uint32_t sa = image.NTHeaders->SectionAlignment();
    uint32_t expected = image.Sections.front()->VirtualAddress();
    std::vector<std::pair<uint32_t, uint32_t>> raw;
    for (auto& s : image.Sections) {
        EXPECT_EQ(s->VirtualAddress(), expected) << s->Name();
        expected = s->VirtualAddress() + AlignUp(s->VirtualSize(), sa);
        if (s->HasRawData()) raw.emplace_back(s->PointerToRawData(), s->SizeOfRawData());
    }
    // After the loop, expected is the end of the last section, which the header's SizeOfImage must
    // equal.
    EXPECT_EQ(image.NTHeaders->SizeOfImageField(), expected);
    // Sorted by file offset, each raw block must end at or before the next one starts.
    std::sort(raw.begin(), raw.end());
    for (size_t i = 1; i < raw.size(); ++i) EXPECT_LE(raw[i - 1].first + raw[i - 1].second, raw[i].first);
    // The image must run to the file's end, with no stray bytes left behind it.
    EXPECT_EQ(uint64_t(image.EndOfImage()), fs::file_size(fs::path(file)));
}

uint32_t SectionRva(const std::string& file, const std::string& name) {
    TPEImage image(file);
    TSectionHeader* s = image.FindSection(name);
    // A missing section reads as address 0, which no real section uses here.
    return s ? s->VirtualAddress() : 0;
}

Bytes SectionBytes(const std::string& file, const std::string& name) {
    TPEImage image(file);
    TSectionHeader* s = image.FindSection(name);
    if (!s) return {};
    // Takes the virtual size rather than the raw size, so the file-alignment padding after the
    // data is not handed to Walk.
    return Bytes(s->SectionData->View(), s->SectionData->View() + s->VirtualSize());
}

// What a group leaf lists, and the records of the icons it names.
std::vector<uint16_t> GroupIds(const Bytes& group) {
    std::vector<uint16_t> ids;
    // Group data has a 6-byte header with the count at offset 4, then 14-byte entries with the
    // icon id in their last two bytes. The loop stops at the count or at the data's end, whichever
    // comes first.
    for (unsigned i = 0; group.size() >= 6 && i < GetLE16(group.data() + 4) && 6 + 14 * (i + 1) <= group.size(); ++i)
        ids.push_back(GetLE16(group.data() + 6 + 14 * i + 12));
    return ids;
}

// Type and name are compared as IdOf strings, such as "14" and "'MAINICON'". The language is
// ignored and the first match wins.
const TRecord* Find(const std::vector<TRecord>& r, const std::string& type, const std::string& name) {
    for (auto& x : r)
        if (std::get<0>(x) == type && std::get<1>(x) == name) return &x;
    return nullptr;
}

// Checks a replaced group: its entries match the icon file's, every image it names holds
// exactly the file's bytes, and nothing else changed apart from the old images it alone used.
void ExpectReplaced(const std::vector<TRecord>& before, const std::vector<TRecord>& after,
                    const std::string& group, const Bytes& icoFile) {
    auto images = ParseIco(icoFile);
    const TRecord* g = Find(after, "14", group);
    ASSERT_TRUE(g);
    const Bytes& data = std::get<4>(*g);
    // The new group must list exactly the icon file's images: 6 header bytes plus 14 per image.
    ASSERT_EQ(data.size(), 6 + 14 * images.size());
    // The group's header must equal the icon file's 6-byte header, count included.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 6, icoFile.begin()));
    std::vector<uint16_t> ids = GroupIds(data);
    std::set<std::string> newIcons;
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_TRUE(std::equal(images[i].Entry.begin(), images[i].Entry.end(), data.begin() + 6 + 14 * i));
        const TRecord* icon = Find(after, "3", std::to_string(ids[i]));
        ASSERT_TRUE(icon) << ids[i];
        EXPECT_EQ(std::get<4>(*icon), images[i].Data);
        // Every new image must carry the group's language, so a lookup by that language finds it.
        EXPECT_EQ(std::get<2>(*icon), std::get<2>(*g));  // the group's language
        newIcons.insert(std::to_string(ids[i]));
    }
    const TRecord* oldGroup = Find(before, "14", group);
    ASSERT_TRUE(oldGroup);
    std::set<std::string> oldIcons;
    // These are the ids the replaced group used before the change.
    for (uint16_t id : GroupIds(std::get<4>(*oldGroup))) oldIcons.insert(std::to_string(id));
    std::set<std::string> stillUsed;
    // Ids named by any other group must survive, even when the replaced group also used them.
    for (auto& r : before)
        if (std::get<0>(r) == "14" && &r != oldGroup)
            for (uint16_t id : GroupIds(std::get<4>(r))) stillUsed.insert(std::to_string(id));
    // Drops the replaced group, and those of the given icons that no other group uses. Everything
    // left must be equal before and after, in order. For example, if the old group listed 1 and 2
    // and another group lists 2, icon 1 may vanish but icon 2 must stay.
    auto other = [&](const std::vector<TRecord>& list, const std::set<std::string>& icons) {
        std::vector<TRecord> out;
        for (auto& r : list) {
            if (std::get<0>(r) == "14" && std::get<1>(r) == group) continue;
            if (std::get<0>(r) == "3" && icons.count(std::get<1>(r)) && !stillUsed.count(std::get<1>(r))) continue;
            out.push_back(r);
        }
        return out;
    };
    EXPECT_EQ(other(before, oldIcons), other(after, newIcons));
}

// Whether this test program can start a program of that form: a 32-bit process under Wine may
// have no 64-bit side, and a 64-bit one no 32-bit side.
bool SameFormAsUs(const std::string& exe) {
    TFileStream file(exe, fmOpenRead | fmShareDenyNone);
    // Compares the image's form with this test process's pointer width: 8 bytes means 64-bit.
    return ReadPEFileFacts(file).Wide == (sizeof(void*) == 8);
}

}  // namespace

// The MinGW test programs in both forms: app.exe and app_debug.exe (PE32), app64.exe and
// app64_debug.exe (PE32+), built from the same sources.
class ResourceForms : public ::testing::TestWithParam<std::string> {
protected:
    // For example, the parameter "app64" with suffix "_debug" gives app64_debug.exe.
    fs::path App(const std::string& suffix = "") const { return ResFixture(GetParam() + suffix + ".exe"); }
};
INSTANTIATE_TEST_SUITE_P(BothForms, ResourceForms, ::testing::Values("app", "app64"),
                         [](const auto& info) { return info.param == "app" ? "PE32" : "PE32Plus"; });

TEST_P(ResourceForms, ReadsNamedTypesLanguagesAndStringNames) {
    // Starts at a value other than zero, so the check below proves that Records actually wrote the
    // count.
    unsigned damaged = 1;
    auto records = Records(NativePath(App()), &damaged);
    EXPECT_EQ(damaged, 0u);
    std::set<std::tuple<std::string, std::string, uint32_t>> keys;
    for (auto& r : records) keys.emplace(std::get<0>(r), std::get<1>(r), std::get<2>(r));
    // Covers string-named types and names, the same name in two languages, and numbered types and
    // names.
    for (auto k : {std::make_tuple("'REGISTRY'", "'SCRIPT'", 1041u), std::make_tuple("300", "7", 1041u),
                   std::make_tuple("10", "'HELLO'", 1033u), std::make_tuple("10", "'HELLO'", 1041u),
                   std::make_tuple("6", "1", 1033u), std::make_tuple("14", "'MAINICON'", 1041u),
                   std::make_tuple("14", "2", 1041u), std::make_tuple("16", "1", 0u)})
        EXPECT_TRUE(keys.count(std::make_tuple(std::string(std::get<0>(k)), std::string(std::get<1>(k)), std::get<2>(k))))
            << std::get<0>(k) << " " << std::get<1>(k);
    const TRecord* hello = nullptr;
    for (auto& r : records)
        if (std::get<1>(r) == "'HELLO'" && std::get<2>(r) == 1033) hello = &r;
    ASSERT_TRUE(hello);
    // The HELLO string resource holds "hello" and its terminating zero: 6 bytes.
    EXPECT_EQ(std::get<4>(*hello), ToBytes(std::string("hello\0", 6)));

    TPEImage image(NativePath(App()));
    // The section name and the group name are given in different letter case from the file's, and
    // the test expects both to be found.
    TResourceDataOperator op(image.FindSection(".RSRC"));
    TResourceItem* leaf = op.FindEntry(14, "mainicon");
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->Level, TResourceItem::LanguageLevel);
    EXPECT_EQ(op.FindType(3)->Name, "Icon");
    EXPECT_EQ(op.FindEntry(14, "OTHER"), nullptr);
}

TEST_P(ResourceForms, RebuildKeepsEveryResourceAndIsStable) {
    TempDir dir;
    for (const fs::path& original : {App(), App("_debug")}) {
        const std::string name = original.filename().string();
        std::string exe = Copy(dir, original, name);
        auto before = Records(exe);
        uint32_t length = 0;
        {
            TPEImage image(exe);
            TResourceDataOperator op(image.FindSection(".rsrc"));
            op.Rebuild();
            image.Save();
            TSectionHeader* s = image.FindSection(".rsrc");
            // After a rebuild, the section's virtual size equals its data length, the raw size is
            // that length rounded up to FileAlignment, and the resource directory's size matches
            // as well.
            length = s->SectionData->DataLength;
            EXPECT_EQ(s->VirtualSize(), length);
            EXPECT_EQ(s->SizeOfRawData(), AlignUp(length, image.NTHeaders->FileAlignment()));
            EXPECT_EQ(image.NTHeaders->DataDirectorySize(2), length);
            EXPECT_EQ(GetLE32(image.NTHeaders->View() + 88), 0u);  // CheckSum
        }
        EXPECT_EQ(Records(exe), before) << name;
        ExpectSoundLayout(exe);

        TLayout layout;
        Bytes section = SectionBytes(exe, ".rsrc");
        // The walk starts at the root, offset 0 and level 0; it must fit the section and reach one
        // data entry per record read.
        Walk(section.data(), static_cast<uint32_t>(section.size()), 0, 0, layout);
        EXPECT_TRUE(layout.Ok);
        EXPECT_EQ(layout.DataRvas.size(), before.size());
        // Name strings must start on even offsets and data entries on multiples of four.
        for (uint32_t n : layout.NameOffsets) EXPECT_EQ(n % 2, 0u);
        for (uint32_t r : layout.DataRvas) EXPECT_EQ(r % 4, 0u);

        // Reading the rebuilt file and saving it again gives the same bytes.
        Bytes once = ReadFile(exe);
        {
            TPEImage image(exe);
            TResourceDataOperator op(image.FindSection(".rsrc"));
            op.Rebuild();
            image.Save();
        }
        EXPECT_EQ(ReadFile(exe), once) << name;
        // The rebuilt program must end as the original does; it is only run when this process can
        // start its form.
        if (SameFormAsUs(exe)) { EXPECT_EQ(RunProgram(exe), RunProgram(NativePath(original))); }
    }
}

TEST_P(ResourceForms, IconsOfOneThreeAndSevenImagesGrowAndShrinkTheSection) {
    TempDir dir;
    std::string exe = Copy(dir, App(), "app.exe");
    // The relocation bytes are taken once and must come through every replacement unchanged,
    // wherever the section ends up.
    Bytes relocations = SectionBytes(exe, ".reloc");
    ASSERT_FALSE(relocations.empty());
    // 7 images with a 256x256 PNG make the section outgrow the room before .reloc; 1 shrinks it.
    for (const char* ico : {"icon7.ico", "icon1.ico", "icon3.ico", "icon7.ico"}) {
        auto before = Records(exe);
        uint32_t relocRva = SectionRva(exe, ".reloc");
        ASSERT_TRUE(SetIcon(exe, ResFixture(ico))) << ico;
        auto after = Records(exe);
        ExpectReplaced(before, after, "'MAINICON'", ReadFile(NativePath(ResFixture(ico))));
        ExpectSoundLayout(exe);
        EXPECT_EQ(SectionBytes(exe, ".reloc"), relocations);
        TPEImage image(exe);
        // Directory 5 must follow .reloc to its new address.
        EXPECT_EQ(image.NTHeaders->DataDirectoryAddress(5),
                  image.FindSection(".reloc")->VirtualAddress());
        if (std::string(ico) == "icon7.ico") {
            EXPECT_GT(SectionRva(exe, ".reloc"), relocRva);
        }
#ifdef _WIN32
        if (SameFormAsUs(exe)) { EXPECT_EQ(RunProgram(exe), 42) << ico; }
#endif
    }
    // A one-group program gets the numbers 1..n in its group; the other group's icon stays.
    auto records = Records(exe);
    // The last icon file had seven images, so the group now lists seven ids.
    EXPECT_EQ(GroupIds(std::get<4>(*Find(records, "14", "'MAINICON'"))).size(), 7u);
    EXPECT_TRUE(Find(records, "14", "2"));
}

TEST_P(ResourceForms, DebugSectionsAndSymbolTableBehindTheResources) {
    TempDir dir;
    std::string exe = Copy(dir, App("_debug"), "app.exe");
    Bytes debugInfo = SectionBytes(exe, ".debug_info");
    auto before = Records(exe);
    ASSERT_TRUE(SetIcon(exe, ResFixture("icon7.ico")));
    ExpectReplaced(before, Records(exe), "'MAINICON'", ReadFile(NativePath(ResFixture("icon7.ico"))));
    ExpectSoundLayout(exe);
    TPEImage image(exe);
    EXPECT_EQ(GetLE32(image.NTHeaders->View() + 12), 0u);  // the dropped symbol table is not referenced
#ifdef _WIN32
    if (SameFormAsUs(exe)) { EXPECT_EQ(RunProgram(exe), 42); }
#endif
}

TEST_P(ResourceForms, LeavesTheFileUntouchedWhenNothingMatchesOrTheSectionCannotGrow) {
    TempDir dir;
    std::string exe = Copy(dir, App(), "app.exe");
    Bytes original = ReadFile(exe);
    // An unknown group returns false and leaves every byte of the file as it was.
    EXPECT_FALSE(SetIcon(exe, ResFixture("icon3.ico"), "NOSUCHGROUP"));
    EXPECT_EQ(ReadFile(exe), original);
    EXPECT_FALSE(SetIcon(dir.File("missing.exe"), ResFixture("icon3.ico")));

    // A bad icon file changes nothing.
    WriteFile(dir.File("bad.ico"), ToBytes(std::string("\0\0\1\0\5\0garbage", 13)));
    EXPECT_THROW(SetIcon(exe, dir.Path() / "bad.ico"), EReadError);
    EXPECT_EQ(ReadFile(exe), original);

    // A section behind the resources that must keep its address (not discardable): the
    // resources may shrink, never grow.
    Bytes pinned = original;
    {
        TPEImage image(exe);
        TSectionHeader* reloc = image.FindSection(".reloc");
        // The section table follows the DOS and NT headers, with 40 bytes per section header;
        // Characteristics lies at +36 inside each one.
        size_t header = image.DOSHeader->Size + image.NTHeaders->Size;
        for (size_t i = 0; i < image.Sections.size(); ++i)
            if (image.Sections[i].get() == reloc) header += 40 * i;
        SetLE32(pinned.data() + header + 36, reloc->Characteristics() & ~0x02000000u);
    }
    WriteFile(exe, pinned);
    // Growing now throws, and the file stays byte-for-byte the pinned copy.
    EXPECT_THROW(SetIcon(exe, ResFixture("icon7.ico")), EResourceLayoutError);
    EXPECT_EQ(ReadFile(exe), pinned);
    uint32_t relocRva = SectionRva(exe, ".reloc");
    // One image needs less room, so the replacement succeeds without moving .reloc.
    ASSERT_TRUE(SetIcon(exe, ResFixture("icon1.ico")));
    EXPECT_EQ(SectionRva(exe, ".reloc"), relocRva);
    ExpectSoundLayout(exe);
#ifdef _WIN32
    if (SameFormAsUs(exe)) { EXPECT_EQ(RunProgram(exe), 42); }
#endif
}

TEST_P(ResourceForms, CertificateTableIsNotLeftPointingPastTheEnd) {
    TempDir dir;
    Bytes file = ReadFile(NativePath(App()));
    uint32_t end = static_cast<uint32_t>(file.size());
    // The 512 appended bytes are registered as certificate data starting at the old end of the
    // file.
    file.resize(file.size() + 512, 0x5A);
    uint32_t lfanew = GetLE32(file.data() + 60);
    // The optional header magic 0x20B selects the 64-bit form, whose directories start 112 bytes
    // into the optional header instead of 96.
    const uint32_t directories = lfanew + 24 + (GetLE16(file.data() + lfanew + 24) == 0x20B ? 112 : 96);
    // Entry 4 of the directories, 8 bytes each, is given the appended block.
    SetLE32(file.data() + directories + 8 * 4, end);
    SetLE32(file.data() + directories + 8 * 4 + 4, 512);
    std::string exe = dir.File("signed.exe");
    WriteFile(exe, file);
    ASSERT_TRUE(SetIcon(exe, ResFixture("icon3.ico")));
    TPEImage image(exe);
    // After the icon change, the entry is cleared and the file ends at its image, with the
    // appended bytes gone.
    EXPECT_EQ(image.NTHeaders->DataDirectoryAddress(4), 0u);
    EXPECT_EQ(image.NTHeaders->DataDirectorySize(4), 0u);
    EXPECT_EQ(uint64_t(image.EndOfImage()), fs::file_size(fs::path(exe)));
}

TEST(ResourceTree, DamagedTreesAreCutShortAndNeverRewritten) {
    TempDir dir;
    Bytes original = ReadFile(NativePath(ResFixture("app.exe")));
    uint32_t base;
    {
        TPEImage image(NativePath(ResFixture("app.exe")));
        // base is the file offset of the resource data, where each damage function starts writing.
        base = image.FindSection(".rsrc")->PointerToRawData();
    }
    struct TCase {
        const char* What;
        void (*Damage)(uint8_t* rsrc);
    };
    // Offset 16 holds the root's first entry and 24 its second; the damage goes into their names
    // or their directory pointers.
    const TCase cases[] = {
        {"type entry pointing back at the root", [](uint8_t* r) { SetLE32(r + 16 + 4, 0x80000000u); }},
        {"entry count beyond the section", [](uint8_t* r) { SetLE16(r + 14, 0xFFFF); }},
        {"subdirectory outside the section", [](uint8_t* r) { SetLE32(r + 16 + 4, 0xFFFFFFF0u); }},
        {"string name outside the section", [](uint8_t* r) { SetLE32(r + 16, 0xFFFFFFF0u); }},
        {"two types sharing one directory", [](uint8_t* r) { SetLE32(r + 24 + 4, GetLE32(r + 16 + 4)); }},
    };
    for (const TCase& c : cases) {
        Bytes damaged = original;
        c.Damage(damaged.data() + base);
        std::string exe = dir.File("damaged.exe");
        WriteFile(exe, damaged);
        unsigned count = 0;
        Records(exe, &count);
        EXPECT_GT(count, 0u) << c.What;
        // Reading the damaged tree works, but a write refuses to go ahead and must not touch the
        // file.
        EXPECT_THROW(SetIcon(exe, ResFixture("icon3.ico")), EImageBlockException) << c.What;
        EXPECT_EQ(ReadFile(exe), damaged) << c.What;
    }
    // Random damage anywhere in the directory: reading never fails, and whatever reads as
    // undamaged survives a rebuild unchanged.
    for (uint32_t seed = 0; seed < 300; ++seed) {
        Bytes damaged = original;
        Bytes noise = RandomBytes(8, seed);
        // The first four noise bytes choose a spot within the first 0x200 bytes of the section;
        // the other four overwrite the bytes there.
        uint32_t at = base + (GetLE32(noise.data()) % 0x200);
        for (int i = 4; i < 8; ++i) damaged[at + i - 4] = noise[i];
        TMemoryStream stream;
        stream.WriteBuffer(damaged.data(), damaged.size());
        stream.SetPosition(0);
        TPEImage image;
        image.LoadFromStream(stream);
        TResourceDataOperator op(image.FindSection(".rsrc"));
        auto before = Records(op);
        // Rebuilding drops whatever read as damaged, so parsing the result again must find no
        // damage and the same records.
        op.Rebuild();
        op.Parse();
        EXPECT_EQ(op.DamagedEntries, 0u) << seed;
        EXPECT_EQ(Records(op), before) << seed;
    }
}

namespace {

size_t CountItems(const TResourceItem& node) {
    // Counts the node itself plus all of its descendants.
    size_t n = 1;
    for (const auto& c : node.Children) n += CountItems(*c);
    return n;
}

}  // namespace

// Directories that overlap, each full of entries pointing at a directory already read: the
// tree, and the work of reading it, must stay in proportion to the section. Read naively,
// this megabyte gives a billion entries, each an item.
TEST(ResourceTree, OverlappingDirectoriesAreReadInProportionToTheSection) {
    // 0x8000 type entries of 8 bytes each after the 16-byte root header put the first type
    // directory at 0x40010.
    const uint32_t size = 1u << 20, types = 0x8000, first = 16 + 8 * types;
    Bytes image = BuildPE({{".rsrc", size, 0x1000, size, 0x400, 0}});
    uint8_t* r = image.data() + 0x400;
    SetLE16(r + 14, types);
    for (uint32_t i = 0; i < types; ++i) {
        SetLE32(r + 16 + 8 * i, i + 1);
        SetLE32(r + 16 + 8 * i + 4, SetHighBit(first + 8 * i));  // type directories 8 bytes apart
    }
    // Read as a header, these words give 0x8000 entries; read as an entry, each points at the root.
    for (uint32_t at = first; at + 8 <= size; at += 8) {
        SetLE32(r + at, 1);
        SetLE32(r + at + 4, SetHighBit(0));
    }
    TMemoryStream stream;
    stream.WriteBuffer(image.data(), image.size());
    TPEImage pe;
    pe.LoadFromStream(stream);
    TResourceDataOperator op(pe.FindSection(".rsrc"));
    EXPECT_EQ(CountItems(*op.Root), 1u + types);  // the root and the types, no name nodes
    // 0x8000 type directories with 0x8000 entries each give 1,073,741,824 refused entries, counted
    // without building any of them.
    EXPECT_EQ(op.DamagedEntries, types * 0x8000u);  // every entry of every type directory
    EXPECT_TRUE(Records(op).empty());
}

TEST(PackVerbs, ResourcesAndSetIcon) {
    TempDir dir;
    std::string exe = Copy(dir, ResFixture("app.exe"), "app.exe");
    CapturedOut.clear();
    // The JSON listing gives named types and names as strings, and numbered ones as numbers.
    ASSERT_EQ(CmdResources({exe, "--json"}), ExitOk);
    std::string before = CapturedOut;
    EXPECT_NE(before.find("\"type\": \"REGISTRY\", \"name\": \"SCRIPT\", \"language\": 1041"), std::string::npos)
        << before;
    EXPECT_NE(before.find("\"type\": 300, \"name\": 7"), std::string::npos);
    // Each resource is listed with the SHA-256 of its bytes, here the 6 bytes of the HELLO string.
    EXPECT_NE(before.find("\"sha256\": \"" + Sha256Hex("hello\0", 6) + "\""), std::string::npos);

    CapturedErr.clear();
    // An unknown group gives ExitNotFound, with an error message that names the group.
    EXPECT_EQ(CmdSetIcon({exe, NativePath(ResFixture("icon3.ico")), "--group", "NOPE"}), ExitNotFound);
    EXPECT_NE(CapturedErr.find("NOPE"), std::string::npos);
    EXPECT_EQ(CmdSetIcon({exe, NativePath(ResFixture("icon7.ico"))}), ExitOk);
    CapturedOut.clear();
    ASSERT_EQ(CmdResources({exe}), ExitOk);
    // The plain listing is tab-separated: type, name, language, code page 0, then the size 6 + 7 ×
    // 14 = 104.
    EXPECT_NE(CapturedOut.find("14\t\"MAINICON\"\t1041\t0\t" + std::to_string(6 + 7 * 14) + "\t"), std::string::npos)
        << CapturedOut;
    EXPECT_EQ(CmdSetIcon({dir.File("none.exe"), NativePath(ResFixture("icon7.ico"))}), ExitNotFound);
    // Leaving out the icon argument is a usage error, thrown rather than returned.
    EXPECT_THROW(CmdSetIcon({exe}), EUsage);
}

// Programs nobody here wrote: Wine's own executables, PE32 and PE32+.
TEST(WinePrograms, SetIconChangesOnlyTheGroupAndItsImages) {
    std::vector<fs::path> folders;  // Unix paths separated by ':'
    const char* list = std::getenv("KESTRIN_WINE_PROGRAMS");
    // Splits the list at each ':', taking the last piece when no colon is left; pieces that do not
    // exist are skipped.
    for (std::string rest = list ? list : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const fs::path folder = NativePath(rest.substr(0, colon));
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        if (!folder.empty() && fs::exists(folder)) folders.push_back(folder);
    }
    if (folders.empty()) GTEST_SKIP() << "Wine's programs are not installed";
#ifndef _WIN32
    if (std::system("wrestool --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "wrestool (icoutils) is not installed";
#endif
    TempDir dir;
    Bytes icoFile = ReadFile(NativePath(ResFixture("icon7.ico")));
    int tested = 0;
    for (const fs::path& programs : folders)
    for (const char* name : {"cmd.exe", "notepad.exe", "regedit.exe", "taskmgr.exe", "winemine.exe"}) {
        if (!fs::exists(programs / name)) continue;
        std::string exe = Copy(dir, programs / name, name);
        auto before = Records(exe);
        std::string group;
        // The first group found in the listing's order is the one replaced.
        for (auto& r : before)
            if (std::get<0>(r) == "14") { group = std::get<1>(r); break; }
        if (group.empty()) continue;
        // Named groups lose their quotes, so "'MAINICON'" becomes MAINICON; numbers pass through
        // as they are.
        std::string groupArg = group[0] == '\'' ? group.substr(1, group.size() - 2) : group;
        ASSERT_TRUE(SetIcon(exe, ResFixture("icon7.ico"), groupArg)) << name;
        ExpectReplaced(before, Records(exe), group, icoFile);
        ExpectSoundLayout(exe);
        ++tested;
#ifdef _WIN32
        if (std::string(name) == "cmd.exe" && SameFormAsUs(exe)) {
            EXPECT_EQ(RunProgram(exe, "/c exit 7"), 7);
        }
#else
        // wrestool reads the group and its images back as an icon file with exactly our images.
        std::string out = (dir.Path() / "out.ico").string();
        // wrestool extracts the group back to an icon file, whose images must equal the icon
        // file's own images.
        std::string cmd = "wrestool -x --type=14 --name=" + groupArg + " -o " + out + " " + exe + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        auto extracted = ParseIco(ReadFile(out)), expected = ParseIco(icoFile);
        ASSERT_EQ(extracted.size(), expected.size()) << name;
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(extracted[i].Data, expected[i].Data) << name << i;
#endif
    }
    // Fails when folders were found but none of them held a program with an icon group.
    EXPECT_GT(tested, 0);
}

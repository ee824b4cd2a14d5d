// Verbs that read or append container blocks: list, get, verify, add.
#include "container/uPayload.h"
#include "Commands.h"
#include "Json.h"
#include "Platform.h"
#include "ProgressLine.h"
#include "Sha256.h"
#include "container/md5.h"
#include "container/uExeAdder.h"
#include "container/uPEUtils.h"
#include "container/uZLib.h"
#include "base/Endian.h"
#include <algorithm>
#include <cstdio>

namespace {

// Items above this size get no "text" field in JSON, even when they are valid UTF-8.
const size_t MaxTextBytes = 4096;

// Writes fields into an object the caller has already begun and will end. name is null when it is
// not UTF-8, but name_hex is always present, and the digest covers the item's data.
void ItemJson(TJsonWriter& j, const TItemType& item) {
    j.Key("name");
    if (IsValidUtf8(item.Name)) j.String(item.Name); else j.Null();
    j.Key("name_hex").String(HexLower(item.Name.data(), item.Name.size()));
    j.Key("compressed").Bool(item.Compressed);
    j.Key("size").Number(item.Size());
    j.Key("sha256").String(Sha256Hex(item.Data.Data(), item.Data.Size()));
    std::string text(reinterpret_cast<const char*>(item.Data.Data()), item.Data.Size());
    if (text.size() <= MaxTextBytes && IsValidUtf8(text)) j.Key("text").String(text);
}

std::string Printable(const std::string& name) {
    std::string s;
    // Replaces control bytes and DEL with '?', while bytes from 0x80 up pass through: "a\tb"
    // becomes "a?b".
    for (unsigned char c : name) s += (c >= 0x20 && c != 0x7F) ? static_cast<char>(c) : '?';
    return s;
}

// Damage and format errors of the file being read: exit 4 with the message.
int Damaged(const std::string& file, const std::string& message, bool json) {
    std::string text = file + ": " + message;
    // In JSON mode the error goes to stdout as an object as well as to stderr as text.
    if (json) WriteStdout(TJsonWriter().BeginObject().Key("error").String(text).EndObject().Text() + "\n");
    PrintError(text);
    return ExitDamaged;
}

// Which program form carries the block: "PE32" (32-bit), "PE32+" (64-bit), or empty for a file
// that is no Windows image.
std::string ImageForm(const std::string& file) {
    // Opens the file a second time; its exceptions reach the caller's catch and are reported as
    // damage.
    TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
    const TPEFileFacts facts = ReadPEFileFacts(stream);
    if (facts.Kind == TPEFileKind::NotAnImage) return std::string();
    return facts.Wide ? "PE32+" : "PE32";
}

std::string NeedFile(const TCommandLine& cl, size_t count, const char* what) {
    // Requires exactly count positionals and returns the first.
    if (cl.Positional().size() != count) throw EUsage{std::string("expected ") + what};
    return cl.Positional()[0];
}

}  // namespace

int CmdList(const TVerbArgs& args) {
    TCommandLine cl(args, {}, {"--json"});
    const std::string file = NeedFile(cl, 1, "one FILE");
    const bool json = cl.Has("--json");
    TItemTypes items;
    bool found;
    int32_t key = 0;
    std::string form;
    try {
        TDataBlockReader reader(file);
        found = reader.Found();
        key = reader.Key();
        ReadItems(file, items);
        form = ImageForm(file);
    } catch (const std::exception& e) {
        return Damaged(file, e.what(), json);
    }
    if (json) {
        TJsonWriter j;
        j.BeginObject().Key("found").Bool(found);
        j.Key("image");
        if (form.empty()) j.Null(); else j.String(form);
        // The key field appears only when a block was found.
        if (found) j.Key("key").Number(key);
        j.Key("items").BeginArray();
        for (const TItemType& item : items) { j.BeginObject(); ItemJson(j, item); j.EndObject(); }
        j.EndArray().EndObject();
        WriteStdout(j.Text() + "\n");
    } else if (found) {
        // The image prefix is dropped for a file that is no Windows image.
        std::string out = (form.empty() ? std::string() : form == "PE32" ? "PE32 (32-bit), " : "PE32+ (64-bit), ") +
                          "key " + std::to_string(key) + ", " + std::to_string(items.size()) + " items\n";
        for (const TItemType& item : items)
            out += (item.Compressed ? "z " : "- ") + std::to_string(item.Size()) + "\t" + Printable(item.Name) + "\n";
        WriteStdout(out);
    } else {
        PrintError(file + ": no data block");
    }
    // A missing block exits with ExitNoBlock even after JSON output that says found is false.
    return found ? ExitOk : ExitNoBlock;
}

int CmdGet(const TVerbArgs& args) {
    TCommandLine cl(args, {"-o"}, {"--json"});
    if (cl.Positional().size() != 2) throw EUsage{"expected FILE and NAME"};
    const std::string file = cl.Positional()[0], name = cl.Positional()[1];
    const bool json = cl.Has("--json");
    TItemType item;
    bool blockFound, found;
    try {
        // The block is looked for first, so a file with no block reports that rather than a
        // missing item.
        blockFound = TDataBlockReader(file).Found();
        found = ReadItem(file, name, item);
    } catch (const std::exception& e) {
        return Damaged(file, e.what(), json);
    }
    if (!blockFound) {
        if (json) WriteStdout("{\"found\": false, \"items\": []}\n");
        PrintError(file + ": no data block");
        return ExitNoBlock;
    }
    if (!found) {
        if (json) WriteStdout("{\"found\": false}\n");
        PrintError(file + ": no item named \"" + Printable(name) + "\"");
        return ExitNotFound;
    }
    // Output goes to JSON first, then to the -o file, and otherwise as raw bytes to stdout.
    if (json) {
        TJsonWriter j;
        j.BeginObject().Key("found").Bool(true);
        ItemJson(j, item);
        WriteStdout(j.EndObject().Text() + "\n");
    } else if (cl.Has("-o")) {
        TFileStream out(cl.Value("-o"), fmCreate);
        out.WriteBuffer(item.Data.Data(), item.Data.Size());
    } else {
        WriteStdout(item.Data.Data(), item.Data.Size());
    }
    return ExitOk;
}

// The integrity check as the installer makes it: every screensaver value in stored order makes up
// the data, a later length or digest wins, and a length shorter than four bytes counts as absent.
// Values are streamed from the file, so neither copy of a large payload is held in memory.
int CmdVerify(const TVerbArgs& args) {
    TCommandLine cl(args, {}, {"--json"});
    const std::string file = NeedFile(cl, 1, "one FILE");
    const bool json = cl.Has("--json");
    std::string expected, digest;
    uint64_t length = 0;
    bool found;
    try {
        TDataBlockReader reader(file);
        found = reader.Found();
        TItemTypes items;
        // Progress is drawn only in text mode with a terminal on stderr, so JSON on stdout stays
        // unmixed.
        TProgressLine line("verifying the payload", !json && StderrIsTerminal());
        TPayloadCheck check = ReadPayload(reader, items, nullptr, line.Sink());
        expected = check.Expected;
        digest = check.Computed;
        length = check.Length;
    } catch (const std::exception& e) {
        return Damaged(file, e.what(), json);
    }
    // The result is a plain comparison of the computed and expected strings.
    const bool ok = digest == expected;
    if (json) {
        TJsonWriter j;
        j.BeginObject().Key("ok").Bool(ok).Key("digest").String(digest).Key("expected");
        // An expected value that is not UTF-8 is shown as lower-case hex.
        if (IsValidUtf8(expected)) j.String(expected); else j.String(HexLower(expected.data(), expected.size()));
        j.Key("length").Number(static_cast<int64_t>(length)).EndObject();
        WriteStdout(j.Text() + "\n");
    } else {
        WriteStdout("computed: " + digest + "\nexpected: " + Printable(expected) + "\nlength: " +
                    std::to_string(length) + "\n" + (ok ? "ok\n" : "MISMATCH\n"));
    }
    // With no block the result is still printed before the message.
    if (!found) PrintError(file + ": no data block");
    return ok ? ExitOk : ExitNotFound;
}

int CmdAdd(const TVerbArgs& args) {
    TCommandLine cl(args, {"--flag"}, {"--raw"});
    // Usage errors are thrown before the file is touched.
    if (cl.Positional().size() < 2) throw EUsage{"expected FILE and at least one NAME=VALUE"};
    const std::string file = cl.Positional()[0];
    const std::string flag = cl.Value("--flag", "0");
    if (flag != "0" && flag != "1") throw EUsage{"--flag takes 0 or 1"};
    if (!FileExists(file)) { PrintError(file + ": no such file"); return ExitNotFound; }
    TWriteHelper writer;
    for (size_t i = 1; i < cl.Positional().size(); ++i) {
        const std::string& a = cl.Positional()[i];
        // Splits at the first '=', so a name cannot hold '=' but a value can: "a=b=c" gives name
        // "a" and value "b=c".
        size_t eq = a.find('=');
        if (eq == std::string::npos) throw EUsage{"\"" + a + "\" is not NAME=TEXT or NAME=@PATH"};
        std::string name = a.substr(0, eq), value = a.substr(eq + 1);
        // A value starting with '@' names a file whose bytes are stored; any other value is stored
        // as literal text.
        if (!value.empty() && value[0] == '@') {
            TMemoryStream data;
            try {
                data.LoadFromFile(value.substr(1));
            } catch (const std::exception& e) {
                PrintError(e.what());
                return ExitNotFound;
            }
            // An oversized file ends with ExitUsage and nothing is written.
            if (data.Size() > 0x7FFFFFFF) { PrintError(value.substr(1) + ": too large for an item"); return ExitUsage; }
            // --raw stores every item of this call uncompressed; otherwise all of them are
            // compressed.
            writer.AddItem(name, data.Memory(), !cl.Has("--raw"), static_cast<int32_t>(data.Size()));
        } else {
            writer.AddItem(name, value.data(), !cl.Has("--raw"), static_cast<int32_t>(value.size()));
        }
    }
    // All items go into one block appended in a single call, so an earlier error leaves the file
    // unchanged. flag[0] - '0' turns "0" or "1" into 0 or 1, and 1 is the value build passes.
    writer.SaveToExe(file, static_cast<uint8_t>(flag[0] - '0'));
    return ExitOk;
}

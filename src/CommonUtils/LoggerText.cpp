/*
 * Builds text for the logger: build words, exception text that follows chains of nested
 * exceptions, the calling place read from call-stack text, bytes with unprintable characters
 * escaped, and the message of logFileDetails. CallingPlaceFromStack splits the stack text into
 * lines and each line into space-separated fields, and takes its place from fixed field positions.
 * EscapeUnprintable decodes UTF-8 and looks each code point up in a table of printable ranges.
 */
#include "CommonUtils/LoggerText.h"

#include <algorithm>
#include <array>
#include <vector>

#include "CommonUtils/PrintableTable.h"
#include "CommonUtils/TextUtils.h"
#include "base/BuildArchitecture.h"
#include "base/Wtf8.h"

namespace stampra {

const char* BuildPlatformWord() { return BuildArchitecture(); }

const char* BuildConfigWord() {
#ifdef NDEBUG
    return "RELEASE";
#else
    return "DEBUG";
#endif
}

std::string ExceptionText(const std::exception& e) {
    std::string text = " " + ExceptionClassName(e) + " " + e.what();
    try {
        // A nested exception is rethrown and added as an "Inner Exception:" line, recursively down
        // the chain.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += "\r\nInner Exception: " + ExceptionText(inner);
    } catch (...) {
    }
    return text;
}

std::string ExceptionStackText(const std::exception& e, const std::string& threadStack) {
    std::string text = "\r\nSystem stack trace:\r\n";
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += "\r\n\n\n" + threadStack + ExceptionStackText(inner, threadStack);
    } catch (...) {
    }
    // Each level adds a header and the thread stack; Trim removes the outer whitespace of the
    // whole text.
    return Trim(text);
}

std::string CallingPlaceFromStack(std::string_view stack, uint8_t depth, bool includeMethod) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    // Splits on LF and drops a trailing CR; with pos <= size a trailing empty line is kept as
    // well.
    while (pos <= stack.size()) {
        size_t end = stack.find('\n', pos);
        if (end == std::string_view::npos) end = stack.size();
        std::string_view line = stack.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    // depth counts lines from the top; a depth past the last line gives the unknown place.
    if (depth >= lines.size()) return "unkown:? ";
    std::string_view line = lines[depth];
    std::vector<std::string_view> fields;
    std::vector<size_t> ends;
    // Fields are runs separated by spaces; ends keeps the offset where each field stops.
    for (size_t i = 0; i < line.size();) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        fields.push_back(line.substr(i, j - i));
        ends.push_back(j);
        i = j;
    }
    if (fields.size() < 5) return "unkown:? ";
    // The place is the fourth and fifth fields joined with ':'.
    std::string place = std::string(fields[3]) + ":" + std::string(fields[4]);
    if (includeMethod) {
        // The method part is the rest of the line after the sixth field, used only when the line
        // has more than six fields.
        std::string_view rest = fields.size() > 6 ? line.substr(ends[5]) : std::string_view();
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        place += "[" + std::string(rest) + "]";
    }
    return place;
}

namespace {
bool Printable(char32_t c) {
    // Code points above 0xFFFF are never printable; the rest are found by binary search in
    // kRanges, sorted pairs of inclusive start and end.
    if (c > 0xFFFF) return false;
    const auto& r = printable::kRanges;
    auto it = std::upper_bound(std::begin(r), std::end(r), c,
                               [](char32_t v, const uint16_t (&range)[2]) { return v < range[0]; });
    return it != std::begin(r) && c <= (*(it - 1))[1];
}

// The next code point; a byte that does not start a character is taken as itself.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const Utf8Char c = DecodeUtf8(s, i);
    // A byte that starts no character is returned as its value from 0 to 255 and counts as one
    // byte.
    if (c.length == 0) return static_cast<uint8_t>(s[i++]);
    i += c.length;
    return c.cp;
}
}  // namespace

std::string EscapeUnprintable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = NextCodePoint(bytes, i);
        if (c > 0xFFFF) {
            char32_t v = c - 0x10000;
            // Supplementary characters become UTF-16 surrogate escapes: U+1F600 gives v = 0xF600
            // and "[xD83D][xDE00]".
            out += Format("[x%04X][x%04X]", static_cast<unsigned>(0xD800 + (v >> 10)), static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else if (Printable(c)) {
            AppendUtf8(out, c);
        } else {
            // Any other unprintable code point becomes four hex digits, as "[x0007]" for 0x07.
            out += Format("[x%04X]", static_cast<unsigned>(c));
        }
    }
    return out;
}

std::string AttributeNames(int64_t attributes) {
    static constexpr std::array<std::pair<const char*, uint32_t>, 12> kBits{{
        {"faReadOnly", 0x1}, {"faHidden", 0x2}, {"faSysFile", 0x4}, {"faVolumeID", 0x8},
        {"faDirectory", 0x10}, {"faArchive", 0x20}, {"faNormal", 0x80}, {"faTemporary", 0x100},
        {"faSymLink", 0x400}, {"faCompressed", 0x800}, {"faEncrypted", 0x4000}, {"faVirtual", 0x10000}}};
    auto a = static_cast<uint32_t>(attributes);
    std::string out;
    auto add = [&out](const char* name) { out += out.empty() ? name : std::string(", ") + name; };
    // For -1 every bit is set, so "faInvalid" is followed by all twelve names and "faAnyFile".
    if (attributes == -1) add("faInvalid");
    for (const auto& [name, bit] : kBits)
        if (a & bit) add(name);
    // faAnyFile is added when the low nine bits 0x1FF are all set.
    if ((a & 0x1FF) == 0x1FF) add("faAnyFile");
    return out;
}

std::string FileDetailsMessage(const std::string& fn, const FileDetailFacts& d, const SYSTEMTIME localTimes[3],
                               const std::string& timesErrorText) {
    std::string volume;
    if (d.volumeOk) {
        std::string list;
        const std::pair<bool, const char*> flags[] = {{d.caseSensitive, "fsCaseSensitive"}, {d.casePreserving, "fsCasePreserving"},
                                                      {d.local, "fsLocal"}, {d.network, "fsNetwork"},
                                                      {d.removable, "fsRemovable"}, {d.symLinks, "fsSymLink"}};
        for (const auto& [set, name] : flags)
            if (set) list += std::string(", ") + name;
        // Each name adds ", ", and removing only the comma leaves a leading space, as in "[
        // fsLocal, fsSymLink]".
        volume = "[" + (list.empty() ? list : list.substr(1)) + "]";
    } else {
        volume = d.volumeError;
    }
    std::string times = d.timesOk ? Format("Created: %s | Last Access: %s | Time Stamp: %s", FormatDetailTime(localTimes[0]),
                                           FormatDetailTime(localTimes[1]), FormatDetailTime(localTimes[2]))
                                  : timesErrorText;
    // Read-only is reported only for valid attributes with bit 0x1 set.
    bool readOnly = d.attributes != -1 && (d.attributes & 0x1) != 0;
    return "File details on \"" + fn + "\"\r\n" + Format("  File Exists? %s\r\n", BoolStr(d.fileExists)) +
           Format("  Dir Exists? %s\r\n", BoolStr(d.folderExists)) + Format("  Is readonly? %s\r\n", BoolStr(readOnly)) +
           Format("  File System Attributes: %s\r\n", volume) + Format("  File DateTime Info: %s\r\n", times) +
           Format("  File Attributes: %s\r\n", AttributeNames(d.attributes));
}

}  // namespace stampra

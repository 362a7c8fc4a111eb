#include "files/Restore.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/Error.h"
#include "base/Text.h"
#include "CommonUtils/TextUtils.h"
#include "commandline/DatePart.h"
#include "commandline/Options.h"
#include "files/Report.h"

namespace stampra {
namespace {

// Far above any path with its quoting: a quote that is never closed cannot make the reader
// hold the whole file.
constexpr size_t kMaxLineBytes = 64 * 1024;
constexpr size_t kChunkBytes = 64 * 1024;

// Before the first line is applied nothing was changed; a fault found later means the file
// changed between the check and the restore.
constexpr std::string_view kNothingChanged = ". Nothing was changed.";
constexpr std::string_view kChangedMeanwhile =
    ": the file changed while it was restored, and the lines before this one were restored.";

[[noreturn]] void Refuse(const std::string& script, size_t line, const std::string& what,
                         std::string_view after = kNothingChanged) {
    throw StampraError("Line " + std::to_string(line) + " of " + script + " " + what + std::string(after));
}

// The script's logical lines: in a sh script a line end inside a quoted name belongs to the
// name; cmd ends a line at every line end. Read in chunks, so that a report of any length is
// held one line at a time.
class ScriptLines {
public:
    ScriptLines(RunContext& run, ReadableFile& file, const std::string& script, bool shellQuotes)
        : run_(run), file_(file), script_(script), shellQuotes_(shellQuotes) {}

    // The next logical line, a view that holds until the next call, and the physical line it
    // starts on; false at the end. lineEnd tells whether a line end, not the end of the file,
    // ended it. Every byte up to the line end belongs to the line as it stands in the file.
    bool next(std::string_view& line, size_t& number, bool& lineEnd) {
        number = physical_;
        lineEnd = false;
        size_t start = pos_, at = pos_;
        bool inQuote = false, escaped = false;
        for (;;) {
            if (at == size_ && !fill(start, at)) break;
            const char* data = buffer_.data();
            if (escaped) {
                // The byte after a backslash is taken with it, a line end too.
                escaped = false;
                if (data[at++] == '\n') ++physical_;
                continue;
            }
            const auto* found = static_cast<const char*>(std::memchr(data + at, '\n', size_ - at));
            const size_t end = found ? static_cast<size_t>(found - data) : size_;
            if (end - start > kMaxLineBytes) Refuse(script_, number, "is longer than any line a report writes");
            // A comment line ends at its line end, whatever it holds.
            if (shellQuotes_ && data[start] != '#') FollowQuotes(data + at, data + end, inQuote, escaped);
            at = end;
            if (!found || escaped) continue;
            ++at;
            ++physical_;
            if (!inQuote) {
                line = std::string_view(data + start, end - start);
                pos_ = at;
                return lineEnd = true;
            }
        }
        if (inQuote) Refuse(script_, number, "opens a quote that is never closed");
        line = std::string_view(buffer_.data() + start, at - start);
        pos_ = at;
        return at > start;
    }

private:
    // Follows sh's quotes over [from, to): a backslash outside quotes takes the byte after it,
    // which may lie beyond to (escaped). Without a backslash only the count of quotes matters:
    // a report of a million lines is read twice.
    static void FollowQuotes(const char* from, const char* to, bool& inQuote, bool& escaped) {
        if (!std::memchr(from, '\\', static_cast<size_t>(to - from))) {
            for (const char* p = from; (p = static_cast<const char*>(std::memchr(p, '\'', static_cast<size_t>(to - p))));
                 ++p)
                inQuote = !inQuote;
            return;
        }
        for (const char* p = from; p < to; ++p) {
            if (inQuote) inQuote = *p != '\'';
            else if (*p == '\'') inQuote = true;
            else if (*p == '\\' && ++p == to) escaped = true;
        }
    }

    // The next chunk after what the buffer holds of the line being read, which moves to the
    // front (start and at move with it); false at the end of the file.
    bool fill(size_t& start, size_t& at) {
        if (start > 0) std::memmove(buffer_.data(), buffer_.data() + start, size_ - start);
        size_ -= start;
        at -= start;
        start = 0;
        // Room for a chunk after the line: the buffer grows only with the longest line.
        if (buffer_.size() < size_ + kChunkBytes) buffer_.resize(size_ + kChunkBytes);
        const Result<size_t> n = file_.readAt(offset_, buffer_.data() + size_, kChunkBytes);
        if (!n.ok())
            throw StampraError("Couldn't read " + script_ + " - " + Trim(run_.platform.env().systemErrorText(n.error())));
        size_ += n.value();
        offset_ += n.value();
        return n.value() > 0;
    }

    RunContext& run_;
    ReadableFile& file_;
    const std::string& script_;
    bool shellQuotes_;
    std::vector<char> buffer_;
    size_t size_ = 0;  // of the buffer, the bytes read
    size_t pos_ = 0;
    uint64_t offset_ = 0;
    size_t physical_ = 1;
};

bool IsDigits(std::string_view s, size_t n) {
    if (s.size() != n) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

unsigned Number(std::string_view s) {
    unsigned v = 0;
    for (char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
    return v;
}

// Takes a run of separator characters (one of allowed, at least one) from the front of s.
template <char... Allowed>
std::string_view TakeSeparator(std::string_view& s) {
    size_t n = 0;
    while (n < s.size() && ((s[n] == Allowed) || ...)) ++n;
    std::string_view sep = s.substr(0, n);
    s.remove_prefix(n);
    return sep;
}

// Takes the digits at the front of s.
std::string_view TakeDigits(std::string_view& s) {
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    std::string_view digits = s.substr(0, n);
    s.remove_prefix(n);
    return digits;
}

bool LeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The date as the report writes it for its -DATEFORMAT= pattern: two-digit day and month, a
// four-digit year (five above 9999), the pattern's separators; a day that exists, a year the
// restoring run accepts. Empty when good, else what is wrong; when good, out holds the fields.
std::string CheckDate(std::string_view pattern, std::string_view date, ReportedDate& out) {
    // The program keeps that much of a value: a longer one would read otherwise.
    if (pattern.size() > kMaxValueChars) return "has a -DATEFORMAT= that the report does not write";
    if (date.size() > kMaxValueChars) return "has a date that does not follow its -DATEFORMAT=";
    unsigned day = 0, month = 0, year = 0;
    std::string seen;
    for (int field = 0; field < 3; ++field) {
        if (field > 0) {
            const std::string_view sep = TakeSeparator<'/', '.', '-'>(pattern);
            if (sep.empty() || date.substr(0, sep.size()) != sep) return "has a date that does not follow its -DATEFORMAT=";
            date.remove_prefix(sep.size());
        }
        const char f = pattern.empty() ? 0 : pattern[0];
        const size_t width = f == 'Y' ? 4 : 2;
        if ((f != 'D' && f != 'M' && f != 'Y') || seen.find(f) != std::string::npos ||
            pattern.substr(0, width) != std::string(width, f))
            return "has a -DATEFORMAT= that the report does not write";
        seen += f;
        pattern.remove_prefix(width);
        const std::string_view digits = TakeDigits(date);
        const bool fits = f == 'Y' ? IsDigits(digits, 4) || (IsDigits(digits, 5) && digits[0] != '0') : IsDigits(digits, 2);
        if (!fits) return "has a date that does not follow its -DATEFORMAT=";
        const unsigned number = Number(digits);
        (f == 'D' ? day : f == 'M' ? month : year) = number;
        out.order[field] = f;
        out.date[field] = static_cast<uint16_t>(number);
    }
    if (!pattern.empty()) return "has a -DATEFORMAT= that the report does not write";
    if (!date.empty()) return "has a date that does not follow its -DATEFORMAT=";
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1u : 0u))
        return "has a date that does not exist or is out of range";
    return {};
}

std::string CheckTime(std::string_view time, ReportedDate& out) {
    if (time.size() > kMaxValueChars) return "has a -time= that the report does not write";
    unsigned parts[3];
    std::string_view separator;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            const std::string_view sep = TakeSeparator<':', '.', '-'>(time);
            if (sep.empty() || (k == 2 && sep != separator)) return "has a -time= that the report does not write";
            separator = sep;
        }
        const std::string_view digits = TakeDigits(time);
        if (!IsDigits(digits, 2)) return "has a -time= that the report does not write";
        parts[k] = Number(digits);
    }
    if (!time.empty()) return "has a -time= that the report does not write";
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return "has a time that does not exist";
    out.hour = static_cast<uint16_t>(parts[0]);
    out.minute = static_cast<uint16_t>(parts[1]);
    out.second = static_cast<uint16_t>(parts[2]);
    return {};
}

// A word of an entry line: a view of the line, or where quoting had to be undone, the word
// made anew.
struct Token {
    std::string_view view;
    std::string made;
    bool quoted = false;
    bool own = false;
    std::string_view text() const { return own ? std::string_view(made) : view; }
};

// Splits an entry line at single blanks; a quoted word is taken as sh takes it ('\'' is a
// quote inside it), or in a batch file as cmd takes it ("..." with %% for %). Empty when good,
// else what is wrong.
std::string Tokens(std::string_view line, bool batchFile, std::vector<Token>& tokens) {
    const char quote = batchFile ? '"' : '\'';
    // The tokens of the line before are written over: what they made keeps its room.
    size_t used = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        if (used > 0) {
            if (line[pos] != ' ' || pos + 1 == line.size() || line[pos + 1] == ' ') {
                tokens.resize(used);
                return "has blanks where the report writes one";
            }
            ++pos;
        }
        if (used == tokens.size()) tokens.emplace_back();
        Token& t = tokens[used++];
        t.quoted = line[pos] == quote;
        t.own = false;
        if (t.quoted) {
            const size_t close = line.find(quote, pos + 1);
            if (close == std::string_view::npos) return "opens a quote that is never closed";
            t.view = line.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            if (batchFile) {
                // A lone % makes cmd read the text up to the next one as a variable.
                if (t.view.find('%') != std::string_view::npos) {
                    t.own = true;
                    t.made.clear();
                    for (size_t i = 0; i < t.view.size(); ++i) {
                        if (t.view[i] == '%') {
                            if (i + 1 == t.view.size() || t.view[i + 1] != '%')
                                return "has a % that cmd reads as a variable (the report writes %%)";
                            ++i;
                        }
                        t.made += t.view[i];
                    }
                }
            } else {
                while (line.substr(pos, 3) == "\\''") {
                    if (!t.own) t.made.assign(t.view), t.own = true;
                    const size_t next = line.find('\'', pos + 3);
                    if (next == std::string_view::npos) return "opens a quote that is never closed";
                    t.made += '\'';
                    t.made.append(line, pos + 3, next - pos - 3);
                    pos = next + 1;
                }
            }
            if (pos < line.size() && line[pos] != ' ') return "has text right after a quoted name";
        } else {
            // Words are short: a loop beats the library's search here.
            size_t end = pos;
            while (end < line.size() && line[end] != ' ') ++end;
            t.view = line.substr(pos, end - pos);
            pos = end;
        }
    }
    tokens.resize(used);
    return {};
}

// What the last good entry line began with, up to its date: a line that begins with the same
// bytes has the same words there, which were good. Most lines of a report begin alike.
struct LineHead {
    std::string bytes;    // up to and with the blank before -date=
    std::string pattern;  // its -DATEFORMAT= value
    std::vector<std::string_view> endingWords;  // of the form's line ending, after the path

    explicit LineHead(const ReportForm& form) {
        for (std::string_view rest = form.lineEnding.substr(1); !rest.empty();) {
            const size_t blank = std::min(rest.find(' '), rest.size());
            endingWords.push_back(rest.substr(0, blank));
            rest.remove_prefix(std::min(blank + 1, rest.size()));
        }
    }
};

// An entry line exactly as the report writes it, turned into the arguments of its -RESTORING
// run when out is given. Empty when good, else what is wrong.
std::string ParseEntry(const ReportForm& form, std::string_view line, std::vector<Token>& tokens, bool creationSettable,
                       RestoringLine* out, LineHead& head) {
    size_t k = 0;
    auto at = [&](size_t i) -> const Token* { return i < tokens.size() ? &tokens[i] : nullptr; };
    auto plain = [&](std::string_view text) {
        const Token* t = at(k);
        if (!t || t->quoted || t->view != text) return false;
        ++k;
        return true;
    };
    auto value = [&](std::string_view prefix, std::string_view& v) {
        const Token* t = at(k);
        if (!t || t->quoted || !t->view.starts_with(prefix)) return false;
        v = t->view.substr(prefix.size());
        ++k;
        return true;
    };
    std::string_view pattern, date, time, msec;
    size_t firstOption = 0;
    // Where a blank follows the head, the whole line's words would differ from the rest's.
    const bool sameHead = !head.bytes.empty() && line.size() > head.bytes.size() && line.starts_with(head.bytes) &&
                          line[head.bytes.size()] != ' ';
    if (sameHead) {
        if (std::string why = Tokens(line.substr(head.bytes.size()), form.batchFile, tokens); !why.empty()) return why;
        pattern = head.pattern;
    } else {
        if (std::string why = Tokens(line, form.batchFile, tokens); !why.empty()) return why;
        constexpr std::string_view notEntry = "is not a line that -REPORT writes";
        if (!at(0) || !at(0)->quoted) return std::string(notEntry);
        k = 1;
        if (!plain(kRestoringSwitch)) return std::string(notEntry) + " (no " + kRestoringSwitch + " after the program)";
        const Token* field = at(k);
        if (!field || field->quoted ||
            (field->view != "MODIFIED=" && field->view != "CREATION=" && field->view != "LASTACCESS="))
            return "names no date of an entry (MODIFIED=, CREATION= or LASTACCESS=)";
        if (field->view == "CREATION=" && !creationSettable) return "sets a creation date, which this system cannot set";
        firstOption = k++;
        plain("-READONLY");
        plain("-UTC");
        if (!value("-DATEFORMAT=", pattern)) return "has no date where the report writes one";
    }
    const size_t firstPart = k;
    if (!value("-date=", date) || !value("-time=", time) || !value("-msec=", msec))
        return "has no date where the report writes one";
    ReportedDate reported;
    if (std::string why = CheckDate(pattern, date, reported); !why.empty()) return why;
    if (std::string why = CheckTime(time, reported); !why.empty()) return why;
    if (!IsDigits(msec, 3)) return "has a -msec= that the report does not write";
    reported.millisecond = static_cast<uint16_t>(Number(msec));
    const Token* path = at(k);
    if (!path || !path->quoted || path->text().empty()) return "has no quoted path where the report writes one";
    ++k;
    bool ends = true;
    for (const std::string_view word : head.endingWords) ends = ends && plain(word);
    if (!ends || k != tokens.size())
        return "does not end as the report's lines end (" + std::string(form.lineEnding.substr(1)) + ")";
    if (out) {
        // Each token is its argument, prefix and all; the strings of the line before keep
        // their room. A line with the same head has the same options.
        if (!sameHead) {
            out->options.resize(firstPart - firstOption);
            for (size_t i = firstOption; i < firstPart; ++i) out->options[i - firstOption].assign(tokens[i].view);
        }
        out->date = reported;
        out->path.assign(path->text());
    }
    if (!sameHead) {
        head.bytes.assign(line.substr(0, static_cast<size_t>(tokens[firstPart].view.data() - line.data())));
        head.pattern.assign(pattern);
    }
    return {};
}

// A comment the report writes for an entry it could not record. cmd expands % signs even in a
// rem line, so there only the report's own texts pass.
bool IsLeftOutLine(const ReportForm& form, std::string_view line) {
    if (!line.starts_with(form.leftOut)) return false;
    const std::string_view comment = line.substr(form.leftOut.size());
    if (form.batchFile) return comment == kLeftOutUncarried || comment == kLeftOutNoDate;
    return comment.find('\n') == std::string_view::npos;
}

// One pass over the script; apply is handed each entry line once the line is known good.
template <typename Apply>
void ReadScript(RunContext& run, ReadableFile& file, const std::string& script, std::string_view after,
                bool needsEntries, Apply apply) {
    const ReportForm& form = ReportFormOf(run.platform.env().pathRules());
    const std::string lastLine(form.lastLine);
    ScriptLines lines(run, file, script, !form.batchFile);
    std::string_view raw;
    std::optional<std::string> decoded;
    size_t number = 0, lastNumber = 0;
    bool lineEnd = false;
    const bool creationSettable = run.platform.files().canSetCreationTime();
    std::vector<Token> tokens;
    RestoringLine entry;
    LineHead head(form);
    // Only the pass that applies the lines needs their arguments.
    RestoringLine* const entryOut = needsEntries ? &entry : nullptr;
    size_t header = 0;
    bool ended = false, docLine = false;
    while (lines.next(raw, number, lineEnd)) {
        lastNumber = number;
        if (raw.find('\0') != std::string_view::npos)
            Refuse(script, number, "holds a NUL character; remove it and run again", after);
        if (ended) Refuse(script, number, "comes after the script's last line \"" + lastLine + "\"", after);
        if (header == 0 && raw.starts_with(form.otherFirstLine))
            Refuse(script, number,
                   form.batchFile ? "begins a POSIX sh report: restore it on Linux or macOS, or make a report here"
                                  : "begins a Windows .BAT report: restore it on Windows, or make a report here",
                   after);
        std::string_view line = raw;
        if (form.batchFile) {
            if (line.ends_with('\r')) line.remove_suffix(1);
            else if (lineEnd) Refuse(script, number, "does not end in CR LF as every line of a .BAT report does", after);
            // No Windows name holds one, and cmd drops or acts on some of them.
            for (const char c : line)
                if (static_cast<unsigned char>(c) < 0x20)
                    Refuse(script, number, "holds a control character, which no report line holds", after);
            decoded = run.platform.console().batchFileLine(line);
            if (!decoded) Refuse(script, number, "holds bytes that are no text in the code page of batch files here", after);
            line = *decoded;
        }
        if (header < form.header.size()) {
            if (header == form.restoreLineAfter && !docLine && line == form.restoreLine) {
                docLine = true;
                continue;
            }
            if (line != form.header[header])
                Refuse(script, number, "is not the report's header line \"" + std::string(form.header[header]) + "\"", after);
            ++header;
        } else if (line == form.lastLine) {
            ended = true;
        } else if (IsLeftOutLine(form, line)) {
        } else if (std::string why = ParseEntry(form, line, tokens, creationSettable, entryOut, head); !why.empty()) {
            Refuse(script, number, why, after);
        } else {
            apply(entry, number);
        }
    }
    if (lastNumber == 0) throw StampraError(script + " is empty: it is no report that -REPORT wrote. Nothing was changed.");
    if (!ended) Refuse(script, lastNumber, "is not the script's last line \"" + lastLine + "\": the file is cut short", after);
}

}  // namespace

int RestoreScript(RunContext& run, const std::string& script, const RestoringLineRunner& runLine) {
    Result<std::unique_ptr<ReadableFile>> opened = run.platform.files().openRead(script);
    if (!opened.ok())
        throw StampraError("Couldn't read " + script + " - " + Trim(run.platform.env().systemErrorText(opened.error())));
    ReadableFile& file = *opened.value();
    // Every line is checked before the first one is applied.
    ReadScript(run, file, script, kNothingChanged, false, [](const RestoringLine&, size_t) {});
    ReadScript(run, file, script, kChangedMeanwhile, true, [&](const RestoringLine& entry, size_t) {
        try {
            runLine(run, entry);
        } catch (const StampraError& e) {
            // As the script goes on after a failing line.
            run.consoleWriteLine(e.what());
            run.failureReported = true;
        }
    });
    return run.failureReported ? 1 : 0;
}

}  // namespace stampra

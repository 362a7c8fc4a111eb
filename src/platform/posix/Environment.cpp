// Arguments from argv, the option variable in any letter case, default parameters from the
// user's configuration folder, documents opened with the desktop's opener.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/Backends.h"
#include "platform/posix/ReadFile.h"

extern char** environ;

namespace stampra::posix {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> SplitAtBlanks(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = text;; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\0') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            if (!*c) break;
        } else {
            word += *c;
        }
    }
    return words;
}

// Runs a program found on PATH, without a shell, and waits for it: 0 when it ended with 0.
// toStderr sends its output to standard error, so that it never mixes with the results.
uint32_t Spawn(std::vector<std::string> args, bool toStderr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (toStderr) posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return static_cast<uint32_t>(spawned);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return static_cast<uint32_t>(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    return WIFEXITED(status) && WEXITSTATUS(status) != 0 ? static_cast<uint32_t>(WEXITSTATUS(status)) : 1;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

const std::string& ProcessExecutable(int* error) {
    static int why = 0;
    static const std::string path = [] {
        std::string p(PATH_MAX, '\0');
        const ssize_t n = readlink("/proc/self/exe", p.data(), p.size());
        if (n > 0 && static_cast<size_t>(n) < p.size()) {
            p.resize(static_cast<size_t>(n));
            return p;
        }
        why = n < 0 ? errno : ENAMETOOLONG;
        return std::string();
    }();
    if (error) *error = why;
    return path;
}

namespace {

std::string OwnPath(const char* argv0) {
    if (const std::string& path = ProcessExecutable(); !path.empty()) return path;
    if (argv0 == nullptr) return {};
    if (char* real = realpath(argv0, nullptr)) {
        std::string result(real);
        std::free(real);
        return result;
    }
    return argv0;
}

class PosixEnvironment final : public Environment {
public:
    // The file of the default parameters; empty when no configuration folder is known.
    static std::string DefaultParamsFile() {
        std::string folder;
        // Relative values are to be ignored, as the base-directory convention says.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
            folder = xdg;
        else if (std::string home = HomeFolder(); !home.empty())
            folder = home + "/.config";
        else
            return {};
        return folder + "/Vantorelle/Stampra/DefaultParams";
    }

    PosixEnvironment(int argc, char** argv)
        : args_(argv, argv + argc), path_(OwnPath(argc > 0 ? argv[0] : nullptr)) {}

    std::vector<std::string> arguments() override { return args_; }

    // STAMPRA, else the first variable whose name is STAMPRA in another letter case.
    std::optional<std::string> optionVariable() override {
        if (auto exact = variable("STAMPRA")) return exact;
        for (char** e = environ; e && *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            if (eq && EqualsIgnoringCase(std::string_view(*e, static_cast<size_t>(eq - *e)), "STAMPRA"))
                return std::string(eq + 1);
        }
        return std::nullopt;
    }

    std::string defaultParams() override {
        const std::string file = DefaultParamsFile();
        if (file.empty()) return {};
        auto text = ReadRegularFile(file);
        if (!text) return {};
        if (!text->empty() && text->back() == '\n') text->pop_back();
        if (!text->empty() && text->back() == '\r') text->pop_back();
        return *text;
    }

    std::string defaultParamsName() override {
        const std::string file = DefaultParamsFile();
        return file.empty() ? std::string("the default parameters") : "the default parameters file " + file;
    }

    std::optional<std::string> variable(const std::string& name) override {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    }

    std::string programPath() override { return path_; }
    ProgramVersion programVersion() override {
        return {true, {STAMPRA_VERSION_MAJOR, STAMPRA_VERSION_MINOR, STAMPRA_VERSION_PATCH, STAMPRA_VERSION_TWEAK}, {}, {}};
    }
    const PathRules& pathRules() override { return rules_; }

    // The desktop's opener, started without a shell; its output goes to standard error so
    // that it never mixes with the results on standard output.
    Status openDocument(const std::string& document) override {
        return Status::FromCode(Spawn({"xdg-open", document}, true));
    }
    // Without a desktop, a local document (the manual) is shown with the user's pager on a
    // terminal, else written to standard output.
    Status openDocumentFallback(const std::string& document) override { return Status::FromCode(ShowDocument(document)); }
    uint32_t ShowDocument(const std::string& document) {
        if (document.find("://") != std::string::npos) return ENOSYS;
        const int fd = ::open(document.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return static_cast<uint32_t>(errno);
        if (::isatty(STDOUT_FILENO)) {
            std::vector<std::string> pager;
            if (const char* p = std::getenv("PAGER"); p && *p) pager = SplitAtBlanks(p);
            if (!pager.empty()) {
                pager.push_back(document);
                if (Spawn(pager, false) == 0) return ::close(fd), 0;
            }
            if (Spawn({"less", document}, false) == 0) return ::close(fd), 0;
        }
        char buffer[65536];
        uint32_t result = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got < 0) result = static_cast<uint32_t>(errno);
                break;
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(STDOUT_FILENO, buffer + done, static_cast<size_t>(got - done));
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) {
                    result = static_cast<uint32_t>(errno);
                    break;
                }
                done += put;
            }
            if (result) break;
        }
        ::close(fd);
        return result;
    }
    Status copyToClipboard(const std::string&) override { return Fail(ENOSYS); }

    std::string systemErrorText(uint32_t code) override { return std::strerror(static_cast<int>(code)); }
    uint32_t invalidParameterCode() override { return EINVAL; }

private:
    std::vector<std::string> args_;
    std::string path_;
    PathRules rules_{"/", '/', "./*.*", false, true, true};
};

}  // namespace

std::unique_ptr<Environment> makeEnvironment(int argc, char** argv) {
    return std::make_unique<PosixEnvironment>(argc, argv);
}

}  // namespace stampra::posix

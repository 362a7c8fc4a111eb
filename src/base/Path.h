// Paths as the platform's separators cut them.
#pragma once
#include <string>
#include <string_view>

namespace stampra {

// A path cut at its last separator: the folder keeps that separator (empty when the path has
// none) and the name is what follows it.
struct PathParts {
    std::string folder;
    std::string name;
};

// Where the name of a path begins: just after its last separator, 0 when it has none.
inline size_t NameStart(std::string_view path, std::string_view separators) {
    const size_t cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? 0 : cut + 1;
}

inline PathParts SplitPath(std::string_view path, std::string_view separators) {
    const size_t at = NameStart(path, separators);
    return {std::string(path.substr(0, at)), std::string(path.substr(at))};
}

inline std::string FolderPart(std::string_view path, std::string_view separators) {
    return SplitPath(path, separators).folder;
}

inline std::string FileNamePart(std::string_view path, std::string_view separators) {
    return SplitPath(path, separators).name;
}

}  // namespace stampra

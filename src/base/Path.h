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

inline PathParts SplitPath(std::string_view path, std::string_view separators) {
    const size_t cut = path.find_last_of(separators);
    if (cut == std::string_view::npos) return {std::string(), std::string(path)};
    return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

inline std::string FolderPart(std::string_view path, std::string_view separators) {
    return SplitPath(path, separators).folder;
}

inline std::string FileNamePart(std::string_view path, std::string_view separators) {
    return SplitPath(path, separators).name;
}

}  // namespace stampra

/*
 * Works out the program's identity from the running module's file name. ModuleBase drops the
 * folders, the last extension and a trailing 32 or 64; ProductForModule then matches the result,
 * ignoring letter case, against a one-entry product table. AppIdentity starts in default mode,
 * where the application name is just that base. After installProduct the name must match a
 * product, or applicationName throws. ProjectAppDir joins the platform's data root, the company
 * name and the application name with the platform separator.
 */
#include "CommonUtils/AppIdentity.h"

#include <array>
#include <stdexcept>

#include "CommonUtils/TextUtils.h"

namespace stampra {
namespace {
// The maker's programs: product name and program file base name.
struct Product {
    std::string_view name;
    std::string_view fileBase;
};
constexpr std::array<Product, 1> kProducts{{{"Stampra", "stampra"}}};

std::string ModuleBase(std::string_view moduleFileName, std::string_view separators) {
    std::string base = FileNamePart(moduleFileName, separators);
    size_t dot = base.rfind('.');
    // dot > 0 keeps a name that only starts with a dot whole. "stampra64.exe" becomes "stampra64"
    // here and then "stampra" on the next line.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    // size > 2 stops a bare "32" or "64" from being cut down to nothing.
    if (base.size() > 2 && (base.ends_with("32") || base.ends_with("64"))) base.resize(base.size() - 2);
    return base;
}
}  // namespace

std::string ProductForModule(std::string_view moduleFileName, std::string_view separators) {
    std::string base = ModuleBase(moduleFileName, separators);
    for (const Product& p : kProducts)
        if (SameTextAscii(base, p.fileBase)) return std::string(p.name);
    return {};
}

AppIdentity::AppIdentity(Platform& platform, std::string moduleLongName)
    : platform_(platform), module_(std::move(moduleLongName)) {}

void AppIdentity::installDefaults() { product_ = false; }
void AppIdentity::installProduct() { product_ = true; }

char AppIdentity::separator() const { return platform_.env().pathRules().separator; }
const std::string& AppIdentity::separators() const { return platform_.env().pathRules().separators; }

// A module path may spell its separators either way.
std::string AppIdentity::moduleFileName() const { return FileNamePart(module_, separators() + "/\\"); }

std::string AppIdentity::companyName() const { return "Vantorelle"; }

std::string AppIdentity::applicationName() const {
    // Default mode does no table lookup, so any module name gives a usable application name.
    if (!product_) return ModuleBase(module_, separators() + "/\\");
    std::string name = ProductForModule(module_, separators() + "/\\");
    if (name.empty()) throw std::runtime_error("Bad conversion for " + moduleFileName());
    return name;
}

std::string AppIdentity::ProjectAppDir() const {
    std::string root = platform_.facts().dataRoot();
    // An empty data root is refused, because the folder would otherwise start at the company name.
    if (root.empty()) throw std::runtime_error("Neither LOCALAPPDATA nor APPDATA environment variables are set.");
    char sep = separator();
    return WithTrailingSeparator(root, sep) + companyName() + sep + applicationName() + sep;
}

}  // namespace stampra

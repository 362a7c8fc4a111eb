// The application identity that the logger's folders depend on: company and application name,
// matched against the maker's product table by the running module's file name.
#pragma once
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace stampra {

// The product whose program file has this base name (letter case and a trailing 32 or 64
// ignored), or empty.
std::string ProductForModule(std::string_view moduleFileName, std::string_view separators);

class AppIdentity {
public:
    // moduleLongName: the running module's long path. The program passes its own; tests pass
    // the name they want to be.
    AppIdentity(Platform& platform, std::string moduleLongName);

    // The defaults until the application unit installs the product's identity.
    void installDefaults();
    void installProduct();

    std::string companyName() const;
    // Throws "Bad conversion for <module file name>" when the module is not a product.
    std::string applicationName() const;
    // <data root>Vantorelle<sep>Stampra<sep>; throws when there is no data root.
    std::string ProjectAppDir() const;
    const std::string& moduleLongName() const { return module_; }
    std::string moduleFileName() const;
    Platform& platform() const { return platform_; }
    char separator() const;
    const std::string& separators() const;

private:
    Platform& platform_;
    std::string module_;
    bool product_ = false;
};

}  // namespace stampra

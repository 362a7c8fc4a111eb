/*
 * Registers the diagnostic units as named init and finit function pairs in their start order, and
 * runs them as one sequence. Each unit after the application unit checks its name against the
 * order registry with the units it depends on. It then builds its object from those made before
 * it: identity, loggers, logging and the standard registry. initialize counts the units it has
 * started, so finalize unwinds exactly those in reverse, whether it is called on failure or from
 * the destructor.
 */
#include "CommonUtils/DiagnosticUnits.h"

#include <functional>

namespace stampra {
namespace {

class FnUnit final : public Unit {
public:
    FnUnit(StartupLog& log, std::string name, std::function<void()> init, std::function<void()> finit)
        : Unit(log, std::move(name)), init_(std::move(init)), finit_(std::move(finit)) {}

protected:
    void doInit() override { init_(); }
    // Units added without a finit hold an empty function, so calling it is skipped.
    void doFinit() override {
        if (finit_) finit_();
    }

private:
    std::function<void()> init_, finit_;
};

}  // namespace

DiagnosticUnits::DiagnosticUnits(Platform& platform, std::string moduleLongName, int32_t logMaxSize)
    : platform_(platform),
      startupLog_(platform, logMaxSize),
      identity_(platform, std::move(moduleLongName)),
      logMaxSize_(logMaxSize) {
    auto add = [this](std::string name, std::function<void()> init, std::function<void()> finit = nullptr) {
        units_.push_back(std::make_unique<FnUnit>(startupLog_, std::move(name), std::move(init), std::move(finit)));
    };
    // Puts the identity in default mode before the application unit switches it to the product.
    add("DataFileLocator", [this] { identity_.installDefaults(); });
    add("VLApplication", [this] {
        order_.CheckUnitInitOrder("VLApplication", {});
        identity_.installProduct();
    });
    add("logging_c", [this] {
        order_.CheckUnitInitOrder("logging_c", {"VLApplication"});
        loggers_ = std::make_unique<Loggers>(identity_, startupLog_, logMaxSize_);
    }, [this] { loggers_->finalize(); });
    // The order registry lives as long as the units; its unit only announces itself here and
    // forgets the registrations at exit.
    add("UnitInitOrder_CommonUtils", [] {}, [this] { order_ = UnitInitOrder(); });
    add("logging", [this] {
        order_.CheckUnitInitOrder("logging", {"logging_c"});
        logging_ = std::make_unique<LoggingUnit>(*loggers_);
        logging_->init();
    }, [this] { logging_->finit(); });
    add("StdRegistry", [this] {
        order_.CheckUnitInitOrder("StdRegistry", {"logging"});
        stdRegistry_ = std::make_unique<StdRegistry>(*logging_, *loggers_);
        stdRegistry_->init();
    });
}

DiagnosticUnits::~DiagnosticUnits() { finalize(); }

void DiagnosticUnits::initialize() {
    // Repeated calls do nothing until finalize clears started_.
    if (started_) return;
    started_ = true;
    startupLog_.SimpleLog("Simple logging initialized.", false);
    try {
        // initialized_ advances only after a unit's initialize returns. A unit that throws is
        // therefore not counted and not finalised.
        for (; initialized_ < units_.size(); ++initialized_) units_[initialized_]->initialize();
    } catch (...) {
        // Unwinds the units already started before the error is passed on.
        finalize();
        throw;
    }
}

void DiagnosticUnits::finalize() {
    // Makes finalize idempotent, so the destructor after an explicit finalize does nothing.
    if (!started_) return;
    started_ = false;
    while (initialized_ > 0) units_[--initialized_]->finalize();
    startupLog_.SimpleLog("Simple logging finalized.", false);
}

}  // namespace stampra

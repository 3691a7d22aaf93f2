/* module_loader.h: loading a gauge module (.gau) into the host process.
**
** LoadedModule loads the library, finds its two exported data records by
** name (Linkage, ImportTable), checks that they are those of a gauge
** module (module id 0x13, an import entry with id 0x0F, a gauge header of
** version 610 with a root element) and can point the import entry at the
** host's service table.  Anything else throws HostError with one line
** naming the file and what is wrong with it.
*/
#ifndef PANEL_HOST_MODULE_LOADER_H
#define PANEL_HOST_MODULE_LOADER_H

#include "gauge_records.h"
#include "panel_services.h"

#include <string>
#include <vector>

#include <windows.h>

class LoadedModule {
public:
    explicit LoadedModule(const std::string &path);
    ~LoadedModule();
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    const std::string &path() const { return path_; }
    HMODULE handle() const { return handle_; }
    Linkage *linkage() const { return linkage_; }
    ImportTable *import_table() const { return import_table_; }
    ImportEntry *services_entry() const { return services_entry_; } /* the entry with id 0x0F */
    GaugeHeader *gauge() const { return linkage_->gauge_headers[0]; }
    ElementHeader *root() const { return gauge()->element_list[0]; }

    /* Every gauge header the Linkage lists (a module may hold several),
    ** in order; the first is gauge(). */
    std::vector<GaugeHeader *> gauges() const;
    /* The listed gauge whose name is `name` (compared exactly), checked
    ** as the first one is (version, root element); null when none has the
    ** name; throws HostError when the one named is not a usable header. */
    GaugeHeader *gauge_named(const std::string &name) const;

    /* Sets the services pointer, then calls the module's init routine. */
    void connect(PanelServices *services);

private:
    [[noreturn]] void fail(const std::string &what) const;
    void check_header(const GaugeHeader *header) const;

    std::string path_;
    HMODULE handle_ = nullptr;
    Linkage *linkage_ = nullptr;
    ImportTable *import_table_ = nullptr;
    ImportEntry *services_entry_ = nullptr;
    bool connected_ = false;
};

#endif

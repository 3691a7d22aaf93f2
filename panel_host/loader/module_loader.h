/* module_loader.h: loading a gauge module (.gau) into the host process.
**
** LoadedModule first reads the file and walks its records
** (loader/module_records.h): a module whose records a host cannot follow
** safely is refused ("not a gauge module: ...") before the system loader
** sees it.  It is then loaded once in a child process with a time limit
** (loader/module_trial.h), then in this process, where its records are
** walked again as placed; it finds the two exported data records
** (Linkage, ImportTable) and can point the import entry of id 0x0F at
** the host's service table.  Anything else throws HostError with one
** line naming the file and what is wrong with it.
*/
#ifndef PANEL_HOST_MODULE_LOADER_H
#define PANEL_HOST_MODULE_LOADER_H

#include "gauge_records.h"
#include "loader/module_image.h"
#include "panel_services.h"

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

class LoadedModule {
public:
    explicit LoadedModule(const std::string &path);
    /* What the constructor does before the module enters this process:
    ** the file read and walked, the trial load in a child.  Throws
    ** HostError as the constructor does; gives the file's full path. */
    static std::string vet(const std::string &path);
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
    ** by check_gauge; null when none has the name. */
    GaugeHeader *gauge_named(const std::string &name) const;
    /* Throws HostError ("not a gauge module: ...") when the records of
    ** this gauge of the module are unsafe for the host to follow. */
    void check_gauge(const GaugeHeader *header) const;
    /* Throws HostError (in the reader's words) when the element tree at
    ** root is unsafe for the host to walk: a service is handed whatever
    ** pointer the gauge's code holds.  The root of a gauge header's list
    ** was walked at load; any other is walked as it is in memory now. */
    void check_tree(const ElementHeader *root, const GaugeHeader *gauge) const;

    /* The image, as placed and walked, of a module loaded by a
    ** LoadedModule still open; null for any other. */
    static const ModuleImage *placed_image(HMODULE module);

    /* Sets the services pointer, then calls the module's init routine. */
    void connect(PanelServices *services);

private:
    [[noreturn]] void fail(const std::string &what) const;
    void check_header(const GaugeHeader *header) const;
    std::shared_ptr<const struct PlacedModule> placed_walk(HMODULE module, bool fresh) const;
    void release_placed();
    void check_imports_resolved(const ModuleImage &image) const;

    std::string path_;
    HMODULE handle_ = nullptr;
    Linkage *linkage_ = nullptr;
    ImportTable *import_table_ = nullptr;
    ImportEntry *services_entry_ = nullptr;
    std::shared_ptr<const struct PlacedModule> placed_; /* the image as first placed, walked */
    bool connected_ = false;
};

#endif

/* element_services.h: the host's element services (slots 24 to 29, 31).
**
** install walks the element tree from the root (each element before its
** children; elements are numbered 1, 2, ... in that order), loads every
** bitmap from the module given as install_arg, writes each static image's
** `image` and each string's `text`, and binds the module variables inside
** the elements.  update refreshes those variables and calls the elements'
** callbacks in tree order, keeping each element's values in its
** ElementState, which the renderer reads through RenderScene.  plot only
** counts and hands the tree to an optional hook; this class draws nothing.
**
** What each kind of record holds comes from the element-kind table
** (element_kinds.h).  The host writes only `image`, `text` and the
** embedded ModuleVars' value words into the records; everything else
** lives in HostElement, keyed by the element's address.  An update
** allocates nothing: each element keeps the slots of its sources' values.  Faults of the gauge (a missing bitmap, a string
** that overruns its buffer, a tree that is not installed) throw HostError.
*/
#ifndef PANEL_HOST_ELEMENT_SERVICES_H
#define PANEL_HOST_ELEMENT_SERVICES_H

#include "base/fault_report.h"
#include "element_kinds.h"
#include "gauge_records.h"
#include "render/render_scene.h"
#include "services/variable_store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/* What a static image's `image` points to.  The torque gauge passes the
** address of mouse_word, the second word, to install_mouse_rects. */
struct HostImageRecord {
    uint32_t tag;           /* HOST_IMAGE_TAG */
    uint32_t mouse_word;    /* the host's word for the mouse rectangles */
    uint32_t element_index; /* 1-based, tree order */
    const HostBitmap *bitmap;
};
#define HOST_IMAGE_TAG 0x474D4948u /* "HIMG" */

/* Bytes after each text buffer that a string callback must leave alone. */
#define TEXT_GUARD_BYTES 32
#define TEXT_GUARD_FILL  0xA5

/* The host's side of one element. */
struct HostElement {
    int index = 0; /* 1-based, tree order */
    ElementHeader *record = nullptr;
    const ElementKindInfo *kind = nullptr; /* its row; set at install */
    const ElementHeader *parent = nullptr;
    std::string name;             /* its name (element_names.h): from the table, or "needle3" */
    bool name_from_table = false; /* a known gauge's name, which labels show */
    ElementState state;
    std::vector<HostBitmap> bitmaps;               /* state.images points into this */
    std::unique_ptr<HostImageRecord> image_record; /* static images */
    std::vector<char> text_buffer;                 /* strings: max_length + 1 + guard */
    unsigned callback_calls = 0;                   /* every callback, all axes */
    /* Each source's value in the store, for the token it had when found. */
    const VarValueOf *source_values[ELEMENT_MAX_SOURCES] = {};
    uint32_t source_tokens[ELEMENT_MAX_SOURCES] = {};
    /* The fault report's frame of each callback, made at install. */
    FaultFrame callback_frames[ELEMENT_MAX_CALLBACKS];

    bool hidden() const { return (record->image_flags & IMAGE_HIDDEN) != 0; }
    /* "icon element 3 (arm_lamp)", for messages. */
    std::string label() const;
};

/* "static image", "needle", ..., or "kind N" for an unknown kind. */
std::string element_kind_name(uint32_t kind);
/* The same without allocating: null for an unknown kind. */
const char *element_kind_text(uint32_t kind);
/* The value of axis (an ElementAxis) in state: the field whose name is
** the axis's field in element_axis_table. */
double element_axis_value(const ElementState &state, unsigned axis);
/* What e shows, one fact each, as the trace and the live probe print
** them: its text (`text " 95"`), then each axis its callbacks move
** (`shift_y 0.5`), in the kind's callback order. */
std::vector<std::string> element_shown_facts(const HostElement &e);
/* The module variables that an element record embeds (its sources), in
** record order; none for a static image or an unknown kind. */
std::vector<ModuleVar *> element_module_vars(ElementHeader *record);

/* The bitmap resources an element record needs (an icon's images, a
** sprite's texture and its mask). */
std::vector<int> element_bitmap_ids(const ElementHeader *record);

class ElementServices : public RenderScene {
public:
    using PlotHook = std::function<void(const ElementHeader *root, const RenderScene &scene)>;

    explicit ElementServices(VariableStore &vars) : vars_(vars) {}

    void query(ElementHeader *root);
    void install(ElementHeader *root, uint32_t install_arg);
    void initialize(ElementHeader *root);
    void update(ElementHeader *root);
    void generate(ElementHeader *root, uint32_t generate_arg);
    void plot(ElementHeader *root);
    void kill(ElementHeader *root);

    const ElementState *state_of(const ElementHeader *element) const override;

    /* Inspection.  Elements stay inspectable after kill until the next
    ** install. */
    bool installed() const { return installed_; }
    const ElementHeader *root() const { return root_; }
    const std::vector<std::unique_ptr<HostElement>> &elements() const { return elements_; }
    HostElement *element(int index) const; /* 1-based; null if none */
    HostElement *element_named(const std::string &name) const;
    /* Why the last install named the elements by kind and number although
    ** the gauge's name is a known one (element_names.h), or empty. */
    const std::string &naming_note() const { return naming_note_; }
    HostElement *find(const ElementHeader *record) const;
    int update_count() const { return updates_; }
    int plot_count() const { return plots_; }
    uint32_t last_generate_arg() const { return last_generate_arg_; }

    void set_plot_hook(PlotHook hook) { plot_hook_ = std::move(hook); }

private:
    void require_installed(const char *service, const ElementHeader *root) const;
    void walk(ElementHeader *element, const ElementHeader *parent, int depth);
    void take_record(HostElement &e);
    void load_bitmaps(HostElement &e, void *module);
    void write_sources(HostElement &e);
    void update_element(HostElement &e);
    void check_text(const HostElement &e) const;

    VariableStore &vars_;
    std::vector<std::unique_ptr<HostElement>> elements_;
    std::map<const ElementHeader *, HostElement *> by_record_;
    ElementHeader *root_ = nullptr;
    bool installed_ = false;
    std::string naming_note_;
    int updates_ = 0;
    int plots_ = 0;
    uint32_t last_generate_arg_ = 0;
    PlotHook plot_hook_;
};

#endif

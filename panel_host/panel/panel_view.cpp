/* panel_view.cpp: resolving gauge lines, running the gauges, composing
** each window. */
#include "panel/panel_view.h"

#include "base/fault_report.h"
#include "base/host_error.h"
#include "panel/window_picture.h"
#include "services/service_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

/* The ground of a window without a readable background. */
#define EMPTY_GROUND_COLOR 0x00303030u
/* The side, in window units, of a placeholder whose gauge has no size. */
#define PLACEHOLDER_SIDE   48

/* ---------------------------------------------------------------------
** The fault report names the gauge that was running: the one whose
** session is the current one (each call into a gauge makes it so).
** It only reads, since the heap may be what the gauge broke.
*/
static const PanelView *noted_view = nullptr;

static void running_gauge_note(FaultNote &note)
{
    // The note is null when no view exists. The text goes into the note's fixed buffers, cut if
    // too long, so that nothing has to be allocated after a fault.
    if (!noted_view)
        return;
    const GaugeSession *running = current_session();
    for (const auto &in : noted_view->instruments())
        if (in->session.get() == running) {
            std::snprintf(note.line, sizeof note.line, "in the panel's gauge %s (%s)", in->reference.c_str(),
                          in->module_path.c_str());
            std::snprintf(note.gauge, sizeof note.gauge, "%s", in->reference.c_str());
        }
}

/* ---------------------------------------------------------------------
** Resolving lines
*/
static std::string lower(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

/* The gauge called name in module: the exact name, else the only one
** equal but for case; null with *problem set when there is none. */
static GaugeHeader *pick_gauge(LoadedModule &module, const std::string &name, std::string *problem)
{
    if (name.empty())
        return module.gauge();
    // The exact spelling is tried first, so that gauges whose names differ only in case can each
    // be reached.
    if (GaugeHeader *exact = module.gauge_named(name))
        return exact;
    std::string held;
    for (GaugeHeader *g : module.gauges()) {
        std::string other = g->name ? g->name : "";
        // With no exact match, the first gauge in the module's order that is equal but for case is
        // taken. The names passed over serve only the message below.
        if (lower(other) == lower(name))
            return module.gauge_named(other);
        held += (held.empty() ? "" : ", ") + other;
    }
    *problem = "no gauge named " + name + " in " + module.path() + " (it holds: " + held + ")";
    return nullptr;
}

PanelInstrument *PanelView::instrument_for(const PanelGaugeLine &line, std::string *problem)
{
    LoadedModule *module = modules_.get(line.module, problem);
    if (!module)
        return nullptr;
    GaugeHeader *gauge = nullptr;
    // A failure while picking becomes this line's problem and leaves gauge null, so that the other
    // lines of the panel are still resolved.
    try {
        gauge = pick_gauge(*module, line.gauge, problem);
    } catch (const std::exception &e) {
        *problem = e.what();
    }
    if (!gauge)
        return nullptr;
    // There is one instrument per gauge, however many lines name it. If gauge01 and gauge05 both
    // name velkaro!velkaro, they share one session, one picture and one problem, and the picture
    // is drawn in two boxes. The reference kept is that of the first line.
    for (auto &in : instruments_)
        if (in->session->gauge() == gauge)
            return in.get();
    auto in = std::make_unique<PanelInstrument>();
    in->reference = line.reference();
    in->module_path = module->path();
    in->session = std::make_unique<GaugeSession>(*module, gauge, vars_);
    // A gauge listed as faulted gets its problem before anything runs; run_step then skips all its
    // steps and it shows as a placeholder.
    for (const auto &[reference, fault] : options_.faulted)
        if (reference == in->reference)
            in->problem = fault;
    // The hook keeps this plain pointer. It stays valid when instruments_ grows, because the
    // vector moves the owning pointers and not the instruments themselves.
    PanelInstrument *raw = in.get();
    raw->session->elements().set_plot_hook(
        [raw](const ElementHeader *root, const RenderScene &scene) { raw->picture = raw->renderer.plot(root, scene); });
    instruments_.push_back(std::move(in));
    return raw;
}

/* A background is a file beside the cfg, named without a folder. */
void PanelView::read_background(PanelWindowView &w)
{
    const std::string &file = w.cfg->file;
    if (file.empty())
        return;
    std::string where = cfg_.name + ":" + std::to_string(w.cfg->file_line) + ": file=" + file + ": ";
    // Separators and a drive colon are refused, so the name cannot lead out of the cfg's folder.
    if (file.find_first_of("/\\:") != std::string::npos) {
        w.background_problem = where + "not a file name beside the cfg";
        return;
    }
    std::string why;
    RenderImage picture = decode_background(folder_of(cfg_.path) + "/" + file, PANEL_MAX_SIDE, &why);
    // On failure the background keeps its width of 0, which place() takes as the sign to make a
    // plain ground. Pixels are taken from the common allowance only for a picture that was
    // decoded.
    if (!why.empty())
        w.background_problem = where + why;
    else if (take_pixels(w, picture.width, picture.height))
        w.background = std::move(picture);
}

bool PanelView::take_pixels(PanelWindowView &w, int width, int height)
{
    // The product is formed in 64 bits before it is compared. Under a bound of 33554432 pixels,
    // two pictures of 4096 x 4096 fill it exactly. A refusal takes nothing, so a smaller window
    // later may still fit.
    long long pixels = (long long)width * height;
    if (pixels <= pixels_left_) {
        pixels_left_ -= pixels;
        return true;
    }
    w.background_problem = "[" + w.cfg->section + "]: its " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels would pass the bound of " + std::to_string(PANEL_MAX_PIXELS) +
                           " pixels for all of a panel's windows together";
    return false;
}

PanelView::PanelView(const PanelCfg &cfg, const std::vector<int> &windows, const PanelOptions &options)
    : cfg_(cfg), options_(options), modules_(options.gauge_dirs)
{
    // The note is set before any module is looked up, so that it is in place for everything that
    // follows. There is one note for the process: the view made last holds it.
    noted_view = this;
    set_fault_note(running_gauge_note);
    for (const PanelWindowCfg &wc : cfg.windows) {
        // An empty list of numbers selects every window.
        if (!windows.empty() && std::find(windows.begin(), windows.end(), wc.number) == windows.end())
            continue;
        PanelWindowView w;
        // The view keeps pointers to the caller's windows and gauge lines, so cfg must outlive the
        // view and its vectors must not change meanwhile.
        w.cfg = &wc;
        read_background(w);
        // Must follow read_background, since the units depend on the bitmap's size.
        w.units = window_units(wc, w.background.width, w.background.height);
        for (const PanelGaugeLine &line : wc.gauges) {
            PanelPlacement p;
            p.line = &line;
            p.placed = line.has_place;
            // A malformed line keeps the parser's message and loads nothing. Any other line ends
            // with either an instrument or a problem written by instrument_for.
            if (!line.error.empty())
                p.own_problem = line.error;
            else
                p.instrument = instrument_for(line, &p.own_problem);
            w.placements.push_back(p);
        }
        windows_.push_back(std::move(w));
    }
}

PanelView::~PanelView()
{
    // A view made later may have taken over the note; only the view that still holds it clears it.
    if (noted_view == this) {
        set_fault_note(nullptr);
        noted_view = nullptr;
    }
}

/* ---------------------------------------------------------------------
** Running
*/
template <typename Call> void PanelView::run_step(PanelInstrument &in, Call call)
{
    // The first problem stops a gauge for good: later steps are skipped and its message is not
    // overwritten. Other gauges carry on.
    if (!in.problem.empty())
        return;
    try {
        call();
    } catch (const std::exception &e) {
        in.problem = e.what();
    }
}

void PanelView::start()
{
    for (auto &in : instruments_) {
        GaugeSession &s = *in->session;
        // Each step runs only if those before it succeeded. `started` is set after install
        // returns, so kill() later reaches just the gauges that were installed, including one
        // whose initialize failed.
        run_step(*in, [&] { s.query(); });
        run_step(*in, [&] {
            s.install();
            in->started = true;
        });
        run_step(*in, [&] { s.initialize(); });
    }
    // Boxes come last because a gauge's aspect is taken from its root bitmap, which is there only
    // once the gauge has started.
    for (PanelWindowView &w : windows_)
        place(w);
}

void PanelView::update()
{
    for (auto &in : instruments_)
        run_step(*in, [&] { in->session->update(); });
}

void PanelView::kill()
{
    for (auto &in : instruments_) {
        if (!in->started)
            continue;
        // Cleared before the call, so that a second kill() does nothing.
        in->started = false;
        // run_step would skip a gauge that has a problem, yet an installed one must still be
        // killed. The problem is set aside for the call and put back afterwards; a failure of the
        // kill itself is kept only if there was none before.
        std::string problem = in->problem;
        in->problem.clear();
        run_step(*in, [&] { in->session->kill(); });
        if (!problem.empty())
            in->problem = problem;
    }
}

/* ---------------------------------------------------------------------
** Boxes and pictures
*/

/* The root bitmap of a started gauge, or null. */
static const HostBitmap *root_bitmap(const PanelInstrument &in)
{
    const ElementState *st = in.session->elements().state_of(in.session->root());
    return st && !st->images.empty() ? st->images[0] : nullptr;
}

/* How much of box lies off a window of width x height: "" for none. */
static std::string outside_text(const PanelBox &b, int width, int height)
{
    // Width and height of the overlap, held at 0 because a box wholly to one side would give a
    // negative length.
    long long across = std::max(0, std::min(b.x + b.width, width) - std::max(b.x, 0));
    long long down = std::max(0, std::min(b.y + b.height, height) - std::max(b.y, 0));
    long long whole = (long long)b.width * b.height, seen = across * down;
    std::string window = std::to_string(width) + " \u00d7 " + std::to_string(height) + " window";
    if (seen == whole)
        return "";
    if (seen == 0)
        return "outside the " + window;
    // The share cut off, as a rounded percentage. A 200x100 box at 700,0 on an 800x300 window
    // shows 10000 of its 20000 pixels: 50 % is cut. A sliver that rounds to 0 is reported as 1,
    // since something is cut.
    long long cut = (100 * (whole - seen) + whole / 2) / whole;
    return "partly outside the " + window + ": " + std::to_string(std::max(cut, 1LL)) + " % of it cut";
}

void PanelView::place(PanelWindowView &w)
{
    // Starting at 1 keeps the ground from being empty when no line has a place.
    int right = 1, bottom = 1;
    for (PanelPlacement &p : w.placements) {
        const PanelGaugeLine &g = *p.line;
        const HostBitmap *root = p.instrument && p.instrument->problem.empty() ? root_bitmap(*p.instrument) : nullptr;
        if (root) {
            p.box = gauge_box(g, w.units, root->width, root->height, p.instrument->size_mm());
        } else {
            /* No picture to keep the aspect of: a square, or the line's box. */
            uint32_t side = p.instrument ? p.instrument->size_mm() : 0;
            // The side is the line's width, else the gauge header's size, else 48 units. A line
            // with neither width nor height whose module failed to load thus gets a 48 x 48 box.
            int units = g.width ? *g.width : side ? (int)side : PLACEHOLDER_SIDE;
            // A copy of the line with both sides filled in makes gauge_box take them as given, so
            // the 1, 1 and 0 passed for the gauge do not affect the result.
            PanelGaugeLine square = g;
            square.width = units;
            square.height = g.height ? *g.height : units;
            p.box = gauge_box(square, w.units, 1, 1, 0);
        }
        if (p.placed) {
            right = std::max(right, p.box.x + p.box.width);
            bottom = std::max(bottom, p.box.y + p.box.height);
        }
    }
    if (w.background.width == 0) {
        const PanelWindowCfg &c = *w.cfg;
        // With size_mm the ground is that many pixels, square if no height is given. Without it
        // the ground reaches to the farthest placed box: a single 200x200 gauge at 100,50 gives
        // 300 x 250.
        int width = c.size_mm_width ? *c.size_mm_width : right;
        int height = c.size_mm_width ? (c.size_mm_height ? *c.size_mm_height : width) : bottom;
        if (width > PANEL_MAX_SIDE || height > PANEL_MAX_SIDE) {
            w.background_problem = "the window's ground is held to " + std::to_string(PANEL_MAX_SIDE) +
                                   " pixels a side (it would be " + std::to_string(width) + " x " +
                                   std::to_string(height) + ")";
            width = std::min(width, PANEL_MAX_SIDE);
            height = std::min(height, PANEL_MAX_SIDE);
        }
        // When the common allowance is used up, a ground of one pixel stands in, so that the
        // window still has a picture; take_pixels has noted the reason.
        if (!take_pixels(w, width, height))
            width = height = 1;
        w.background = plain_ground(width, height, c.background_color.value_or(EMPTY_GROUND_COLOR));
    }
    // A second pass, because the window's size is final only now.
    for (PanelPlacement &p : w.placements)
        if (p.placed)
            p.outside = outside_text(p.box, w.background.width, w.background.height);
}

std::string placeholder_label(const PanelPlacement &p)
{
    const PanelGaugeLine &g = *p.line;
    std::string problem = p.problem();
    /* The label needs only the reason: the FILE:LINE prefix is in the list. */
    std::string prefix = ":";
    prefix += std::to_string(g.line);
    prefix += ": ";
    size_t cut = problem.find(prefix);
    if (!g.error.empty() && cut != std::string::npos)
        problem = problem.substr(cut + prefix.size());
    return g.key + " " + g.reference() + "\n" + problem;
}

RenderImage PanelView::picture(const PanelWindowView &w) const
{
    // Works on a copy, so the stored background stays clean for the next picture. Lines are drawn
    // in file order, and later ones cover earlier ones.
    RenderImage img = w.background;
    for (const PanelPlacement &p : w.placements) {
        if (!p.placed)
            continue;
        // A gauge can be running and still have plotted nothing; it gets a placeholder until it
        // has a picture.
        if (p.drawn() && p.instrument->picture.width > 0)
            draw_image_in_box(img, p.instrument->picture, p.box.x, p.box.y, p.box.width, p.box.height);
        else
            draw_placeholder(img, p.box, placeholder_label(p));
    }
    return img;
}

const PanelPlacement *PanelView::placement_at(const PanelWindowView &w, int x, int y, int *gx, int *gy) const
{
    // Goes from the last line to the first, the reverse of drawing, so the gauge on top wins.
    // Placeholders are passed over, and a click on one reaches a drawn gauge beneath it.
    for (auto p = w.placements.rbegin(); p != w.placements.rend(); ++p) {
        if (!p->placed || !p->drawn() || !p->box.contains(x, y))
            continue;
        // Scales the offset in the box to the gauge's picture: 25 pixels into a box 100 wide, with
        // a picture 200 wide, gives 50. gauge_box keeps both sides at 1 or more, so the division
        // is defined.
        const RenderImage &pic = p->instrument->picture;
        *gx = (int)((long long)(x - p->box.x) * pic.width / p->box.width);
        *gy = (int)((long long)(y - p->box.y) * pic.height / p->box.height);
        return &*p;
    }
    return nullptr;
}

int PanelView::outside_count() const
{
    int n = 0;
    for (const PanelWindowView &w : windows_)
        for (const PanelPlacement &p : w.placements)
            n += p.drawn() && !p.outside.empty();
    // Placeholders are left out, so no line is counted both here and in placeholder_count.
    return n;
}

int PanelView::placeholder_count() const
{
    int n = 0;
    for (const PanelWindowView &w : windows_)
        for (const PanelPlacement &p : w.placements)
            n += !p.drawn();
    // Counts lines, not gauges: a failed gauge named by two lines counts twice, and lines without
    // a place count as well.
    return n;
}

/* frame_tables.cpp: prints the frame's own tables as the Markdown tables
** of docs/writing-a-gauge.md.
**
**     frame_tables.exe
**
** Each table comes out between the lines "<!-- table NAME -->" and
** "<!-- end NAME -->"; scripts/guide_tables.py puts them into the guide
** (`make reference`) and its test fails when the guide differs.  The
** tables are read from the frame itself: the element kinds from
** element_kinds.h, the named values from record_values.h, the services
** from panel_service_list.h.
*/
#include "element_kinds.h"
#include "panel_service_list.h"
#include "record_values.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct NamedValue {
    const char *name;
    long long number;
    const char *field;
    const char *meaning;
};

#define VALUE_ROW(type, name, number, field, meaning) {#name, (long long)(name), field, meaning},
#define NAMED_ROW(name, field, meaning)               {#name, (long long)(name), field, meaning},
const NamedValue named_values[] = {GAUGE_RECORD_VALUES(VALUE_ROW, NAMED_ROW)};
#undef VALUE_ROW
#undef NAMED_ROW

/* Flags, masks and ids read best in hexadecimal; counts and codes in decimal. */
std::string number_text(const NamedValue &v)
{
    char text[32];
    bool hex = std::strstr(v.field, "flags") || std::strstr(v.field, "mask") || std::strstr(v.field, "_id");
    if (hex)
        std::snprintf(text, sizeof text, "0x%llX", (unsigned long long)v.number);
    else
        std::snprintf(text, sizeof text, "%lld", v.number);
    return text;
}

void begin(const char *name)
{
    std::printf("<!-- table %s -->\n", name);
}

void end(const char *name)
{
    std::printf("<!-- end %s -->\n", name);
}

/* Every named value, in the list's order (grouped by field). */
void values_table()
{
    begin("values");
    std::printf("| Name | Value | Field | Meaning |\n|---|---|---|---|\n");
    for (const NamedValue &v : named_values)
        std::printf("| `%s` | %s | `%s` | %s |\n", v.name, number_text(v).c_str(), v.field, v.meaning);
    end("values");
}

const char *kind_constant(unsigned kind)
{
    for (const NamedValue &v : named_values)
        if (std::strcmp(v.field, "element_kind") == 0 && v.number == (long long)kind)
            return v.name;
    return "";
}

const char *axis_text(unsigned axis)
{
    return axis < ELEMENT_AXIS_COUNT ? element_axis_table[axis].motion : element_axis_table[AXIS_VALUE].motion;
}

std::string bitmaps_text(const ElementKindInfo &k)
{
    if (k.bitmap_count_at)
        return "image_count (word " + std::to_string(k.bitmap_count_at) + "): image n is resource_id + " +
               std::to_string(BITMAP_ID_STEP) + "n";
    if (k.bitmaps == 0)
        return "none (resource_id -1)";
    if (k.bitmaps == 1)
        return "1: resource_id";
    return std::to_string(k.bitmaps) + ": resource_id, then each + " + std::to_string(BITMAP_ID_STEP);
}

std::string words_list(const uint8_t *at, unsigned count)
{
    std::string text;
    for (unsigned n = 0; n < count; n++)
        text += (n ? ", " : "") + std::to_string(at[n]);
    return count ? text : "-";
}

/* One row per element kind: its number, record, size and what it holds. */
void kinds_table()
{
    begin("kinds");
    std::printf("| element_kind | Name | Record words | Sources at word | Callbacks: word (reads source n, moves) | "
                "Host writes | Bitmaps |\n|---|---|---|---|---|---|---|\n");
    for (unsigned kind = 0; kind < ELEMENT_KIND_COUNT; kind++) {
        const ElementKindInfo *k = element_kind_info(kind);
        if (!k)
            continue;
        std::string callbacks;
        for (unsigned n = 0; n < k->callback_count; n++) {
            const ElementCallbackInfo &c = k->callbacks[n];
            callbacks +=
                (n ? "; " : "") + std::to_string(c.callback_at) + " (" +
                (c.kind == CALLBACK_STRING ? "string callback, source 0" : "source " + std::to_string(c.source)) +
                ", " + axis_text(c.axis) +
                (c.scale_at ? ", scale at word " + std::to_string(c.scale_at) : std::string()) + ")";
        }
        const char *host = k->host_word == HOST_WORD_IMAGE  ? "image"
                           : k->host_word == HOST_WORD_TEXT ? "text"
                                                            : nullptr;
        std::string host_text =
            host ? std::string("`") + host + "` (word " + std::to_string(k->host_word_at) + ")" : "-";
        std::printf("| %u `%s` | %s | %u | %s | %s | %s | %s |\n", kind, kind_constant(kind), k->name, k->words,
                    words_list(k->source_at, k->source_count).c_str(), callbacks.empty() ? "-" : callbacks.c_str(),
                    host_text.c_str(), bitmaps_text(*k).c_str());
    }
    end("kinds");
}

/* The services a gauge calls, by slot. */
void services_table()
{
    begin("services");
    std::printf("| Slot | Service | Arguments |\n|---|---|---|\n");
#define SERVICE_ROW(slot, name, parameters, arguments, logs)                                                           \
    std::printf("| %d | `%s` | `%s` |\n", slot, #name, #parameters);
#define GAP_ROW(first, count)
    PANEL_SERVICE_LIST(SERVICE_ROW, GAP_ROW)
#undef SERVICE_ROW
#undef GAP_ROW
    end("services");
}

} // namespace

int main()
{
    kinds_table();
    values_table();
    services_table();
    return 0;
}

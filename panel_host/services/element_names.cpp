/* element_names.cpp: the element names of the known gauges, and names by
** kind and number for all others. */
#include "services/element_names.h"
#include "services/element_services.h"

#include <cstdlib>
#include <cstring>

struct NamedElement {
    const char *name;
    uint32_t kind;
};

/* The torque-hold strip, QOR.vand, in tree order. */
static const NamedElement torque_elements[] = {
    /* name                     kind */
    {"panel_background",        ELEMENT_STATIC_IMAGE},
    {"target_readout",          ELEMENT_STRING},
    {"arm_lamp",                ELEMENT_ICON},
    {"on_lamp",                 ELEMENT_ICON},
    {nullptr,                   0},
};

/* The HSI, velkaro, in tree order. */
static const NamedElement hsi_elements[] = {
    /* name                     kind */
    {"hsi_background",          ELEMENT_STATIC_IMAGE},
    {"compass_rose",            ELEMENT_SPRITE},
    {"rose_overlay",            ELEMENT_STATIC_IMAGE},
    {"heading_readout",         ELEMENT_STRING},
    {"wind_readout",            ELEMENT_STRING},
    {"waypoint_readout",        ELEMENT_STRING},
    {"distance_readout",        ELEMENT_STRING},
    {"source_readout",          ELEMENT_STRING},
    {"speed_readout",           ELEMENT_STRING},
    {"course_readout",          ELEMENT_STRING},
    {"heading_bug",             ELEMENT_NEEDLE},
    {"bearing_pointer",         ELEMENT_NEEDLE},
    {"course_pointer",          ELEMENT_NEEDLE},
    {"to_pointer",              ELEMENT_NEEDLE},
    {"from_pointer",            ELEMENT_NEEDLE},
    {"course_deviation_bar",    ELEMENT_SPRITE},
    {"localizer_deviation_bar", ELEMENT_SPRITE},
    {"glideslope_scale",        ELEMENT_STATIC_IMAGE},
    {"glideslope_pointer",      ELEMENT_SLIDER},
    {"wind_arrow",              ELEMENT_NEEDLE},
    {nullptr,                   0},
};

struct KnownGauge {
    const char *gauge_name;
    const NamedElement *elements;
};

static const KnownGauge known_gauges[] = {
    /* gauge name   elements in tree order */
    {"QOR.vand",    torque_elements},
    {"velkaro",     hsi_elements},
};

static const KnownGauge *known_gauge(const char *gauge_name)
{
    for (const KnownGauge &gauge : known_gauges)
        if (gauge_name && std::strcmp(gauge.gauge_name, gauge_name) == 0)
            return &gauge;
    return nullptr;
}

static size_t row_count(const NamedElement *elements)
{
    size_t n = 0;
    while (elements[n].name)
        n++;
    return n;
}

/* Why the tree does not match the row, or empty when it does. */
static std::string mismatch(const KnownGauge &gauge, const std::vector<uint32_t> &kinds)
{
    size_t expected = row_count(gauge.elements);
    if (kinds.size() != expected)
        return "the gauge has " + std::to_string(kinds.size()) + " elements, not the " + std::to_string(expected) +
               " of the known " + gauge.gauge_name;
    for (size_t k = 0; k < kinds.size(); k++)
        if (kinds[k] != gauge.elements[k].kind)
            return "element " + std::to_string(k + 1) + " is a " + element_kind_name(kinds[k]) + ", not the " +
                   element_kind_name(gauge.elements[k].kind) + " " + gauge.elements[k].name + " of the known " +
                   gauge.gauge_name;
    return "";
}

std::string element_name_by_kind(uint32_t kind, int number)
{
    /* The kind's last word: "static image" gives "image3". */
    std::string kind_name = element_kind_name(kind);
    size_t blank = kind_name.find_last_of(' ');
    if (!element_kind_info(kind))
        kind_name = "kind" + std::to_string(kind) + "_";
    else if (blank != std::string::npos)
        kind_name = kind_name.substr(blank + 1);
    return kind_name + std::to_string(number);
}

int element_number_in_kind_name(const std::string &name)
{
    size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos || digits == 0 || name[digits] == '0')
        return 0;
    char *end = nullptr;
    long number = std::strtol(name.c_str() + digits, &end, 10);
    if (*end != '\0' || number < 1 || number > 100000)
        return 0;
    /* Any kind whose name the stem is; kinds are small numbers. */
    for (uint32_t kind = 0; kind < 16; kind++)
        if (element_kind_info(kind) && element_name_by_kind(kind, (int)number) == name)
            return (int)number;
    return 0;
}

ElementNaming name_elements(const char *gauge_name, const std::vector<uint32_t> &kinds)
{
    ElementNaming naming;
    const KnownGauge *gauge = known_gauge(gauge_name);
    if (gauge) {
        naming.note = mismatch(*gauge, kinds);
        naming.from_table = naming.note.empty();
    }
    for (size_t k = 0; k < kinds.size(); k++)
        naming.names.push_back(naming.from_table ? std::string(gauge->elements[k].name)
                                                 : element_name_by_kind(kinds[k], (int)k + 1));
    if (!naming.note.empty())
        naming.note = "elements named by kind and number: " + naming.note;
    return naming;
}

const std::vector<std::string> &known_element_names(void)
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const KnownGauge &gauge : known_gauges)
            for (const NamedElement *e = gauge.elements; e->name; e++)
                all.push_back(e->name);
        return all;
    }();
    return names;
}

std::vector<std::string> known_element_names(const char *gauge_name)
{
    std::vector<std::string> names;
    if (const KnownGauge *gauge = known_gauge(gauge_name))
        for (const NamedElement *e = gauge->elements; e->name; e++)
            names.push_back(e->name);
    return names;
}

/* bare_host.h: a service table that allocates nothing, for the stretch in
** which the benchmark and the module checker count heap blocks while the
** gauge runs, and the least a host can do, to time the gauge against.
**
** It stands in for the host's table on an installed gauge: update_elements
** calls every callback of the installed tree in tree order, as the host's
** does, on the module variables the host left there; the other services
** only count their calls.  The list of callbacks is made from the
** element-kind table before the table is put in, so no service call in
** the counted stretch reaches the heap.  Its table is made from the list
** of services like the host's (service_table_of, services/service_table.h).
*/
#ifndef PANEL_HOST_BARE_HOST_H
#define PANEL_HOST_BARE_HOST_H

#include "gauge_records.h"
#include "panel_services.h"

#include <cstdint>
#include <vector>

class BareHost {
public:
    /* The elements of the installed tree, in tree order. */
    explicit BareHost(const std::vector<ElementHeader *> &elements);
    ~BareHost();
    BareHost(const BareHost &) = delete;
    BareHost &operator=(const BareHost &) = delete;

    PanelServices *table() { return &table_; }

    uint64_t service_calls = 0;
    uint64_t callback_calls = 0;
    uint64_t key_events = 0;

    /* One callback: a value callback on its source, or a string
    ** callback on the value of its first source. */
    struct Call {
        ValueCallback value;
        StringCallback string;
        ModuleVar *source;
    };
    const std::vector<Call> &calls() const { return calls_; }

private:
    PanelServices table_;
    std::vector<Call> calls_; /* in tree order */
};

#endif

// The DOS names of a directory on any host names (the input's NUL-separated
// parts; a directory holds each name once and never "." or ".."): every
// entry gets one DOS name, no two alike, in DOS order, and the read order
// names each entry once. Numbering the new aliases key by key gives what
// numbering them name by name gives. A second listing of the same names in
// another order, with the aliases of the first kept, holds the same too.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosListingNames.h"
#include "platform/DosNames.h"

namespace {

using namespace platform::dosfs;

struct Named {
    std::string names;
    std::vector<uint32_t> read_order;
    std::vector<HostEntry> entries;
};

Named List(const std::vector<std::string_view>& hosts, GivenAliases& given,
           AliasNumbering numbering) {
    Named out;
    std::vector<uint32_t> offsets;
    for (const std::string_view host : hosts) {
        offsets.push_back(uint32_t(out.names.size()));
        out.names.append(host);
        out.names.push_back('\0');
    }
    NameHostEntries(out.names, offsets, given, &out.entries, numbering);
    out.read_order = std::move(offsets);
    return out;
}

void Check(const Named& listed, size_t count) {
    if (listed.entries.size() != count || listed.read_order.size() != count) std::abort();
    for (size_t k = 0; k < count; ++k) {
        const std::string_view dos = listed.entries[k].dos;
        if (dos.empty() || dos.size() > 12) std::abort();
        if (k > 0 && !DosOrderLess(listed.entries[k - 1].dos, dos)) std::abort();
    }
    std::vector<uint32_t> places = listed.read_order;
    std::sort(places.begin(), places.end());
    for (size_t k = 0; k < count; ++k) {
        if (places[k] != k) std::abort();
    }
}

bool Same(const Named& a, const Named& b) {
    if (a.read_order != b.read_order) return false;
    for (size_t k = 0; k < a.entries.size(); ++k) {
        if (std::string_view(a.entries[k].dos) != b.entries[k].dos ||
            a.entries[k].host != b.entries[k].host)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> hosts;
    std::set<std::string_view> seen;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view host = input.substr(start, end - start);
        if (!host.empty() && host != "." && host != ".." && seen.insert(host).second)
            hosts.push_back(host);
        start = end + 1;
    }
    GivenAliases by_key, name_by_name;
    const Named first = List(hosts, by_key, AliasNumbering::kByKey);
    Check(first, hosts.size());
    if (!Same(first, List(hosts, name_by_name, AliasNumbering::kNameByName))) std::abort();

    std::reverse(hosts.begin(), hosts.end());
    if (hosts.size() > 1) hosts.pop_back();
    GivenAliases kept = by_key;
    const Named again = List(hosts, by_key, AliasNumbering::kByKey);
    Check(again, hosts.size());
    if (!Same(again, List(hosts, kept, AliasNumbering::kNameByName))) std::abort();
    return 0;
}

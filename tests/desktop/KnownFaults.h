#pragma once

// Faults of the window walk that are known and left for later, read from known-faults.txt beside
// this file: one key a line, "<case>: <check>: <subject>", with '#' starting a comment line. A
// walk tells the ledger each case it walks and each fault it finds there: a fault that is not on
// the list fails the test, and so does an entry whose case was walked without its fault, so that
// a mended fault leaves the list.
//
// TQ_NEW_FAULTS=FILE appends the key of every unlisted fault to FILE, for the person who lists them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tq::test {

// One fault a check found: which check, what it names (a view, a control, a pair), and what was seen.
struct Fault {
    std::string check;
    std::string subject;
    std::string detail;
};

inline std::string faultKey(const std::string& caseName, const Fault& fault) {
    return caseName + ": " + fault.check + ": " + fault.subject;
}

class KnownFaults {
public:
    static const KnownFaults& shared() {
        static const KnownFaults list(TQ_KNOWN_FAULTS_FILE);
        return list;
    }
    explicit KnownFaults(const std::string& path) {
        std::ifstream in(path);
        if (!in) ADD_FAILURE() << "the known faults cannot be read from " << path;
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            const auto colon = line.find(": ");
            if (colon == std::string::npos) {
                ADD_FAILURE() << path << ": not a known fault's key: " << line;
                continue;
            }
            byCase_[line.substr(0, colon)].insert(line);
        }
    }
    bool contains(const std::string& caseName, const std::string& key) const {
        auto it = byCase_.find(caseName);
        return it != byCase_.end() && it->second.count(key);
    }
    const std::set<std::string>& ofCase(const std::string& caseName) const {
        static const std::set<std::string> none;
        auto it = byCase_.find(caseName);
        return it == byCase_.end() ? none : it->second;
    }

private:
    std::map<std::string, std::set<std::string>> byCase_;
};

// What one test walked and found, held against the known faults.
class FaultLedger {
public:
    explicit FaultLedger(const KnownFaults& known = KnownFaults::shared()) : known_(known) {}
    ~FaultLedger() { finish(); }
    FaultLedger(const FaultLedger&) = delete;
    FaultLedger& operator=(const FaultLedger&) = delete;

    // Reports the faults of one case, unless the list names them. `context` is added to a
    // failure (the screen's layout, say).
    void record(const std::string& caseName, const std::vector<Fault>& faults, const std::string& context = {}) {
        walked_.insert(caseName);
        for (const auto& fault : faults) {
            const auto key = faultKey(caseName, fault);
            if (known_.contains(caseName, key)) {
                seen_.insert(key);
                continue;
            }
            if (!reported_.insert(key).second) continue;
            ADD_FAILURE() << key << "\n  " << fault.detail << (context.empty() ? "" : "\n" + context);
            if (const char* out = std::getenv("TQ_NEW_FAULTS")) std::ofstream(out, std::ios::app) << key << "\n";
        }
    }

    // Every known fault of a walked case that did not occur fails.
    void finish() {
        for (const auto& caseName : walked_) {
            for (const auto& key : known_.ofCase(caseName)) {
                if (!seen_.count(key) && settled_.insert(key).second) {
                    ADD_FAILURE() << key << "\n  no longer occurs: remove it from the list (tests/desktop/known-faults.txt)";
                }
            }
        }
    }

private:
    const KnownFaults& known_;
    std::set<std::string> walked_, seen_, reported_, settled_;
};

}  // namespace tq::test

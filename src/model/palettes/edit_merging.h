#pragma once

// Merging an edit made on a copy back into the stored record: a field the edit changed (it
// differs between `baseline`, the copy as it was, and `edited`) is copied into `stored`; a field
// it left alone keeps what `stored` holds, which another edit may have changed meanwhile.

namespace zelmar {

// Copies `member` from `edited` into `stored` when the edit changed it; answers whether it did.
template <typename Record, typename Owner, typename T>
bool copyIfChanged(T Owner::*member, const Record& baseline, const Record& edited, Record& stored) {
    if (baseline.*member == edited.*member) {
        return false;
    }
    stored.*member = edited.*member;
    return true;
}

} // namespace zelmar

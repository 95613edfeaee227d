#pragma once
// The bounds of every ranking: how many candidates a request gets at most,
// and the least word-overlap score that makes a record one.

namespace djv {

inline constexpr int kMaxCandidates = 20;
inline constexpr int kMinScore = 40;

}  // namespace djv

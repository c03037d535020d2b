#pragma once

// The closest-match search shared by hardware name matching and game recognition: the gestalt
// (Ratcliff/Obershelp) similarity of two texts, a cutoff, and a fixed tie rule. Written by hand
// because the choice between equal runs and equal ratios is part of the result.
//
// Texts are compared by UTF-16 code unit; every caller passes keys made of A-Z, a-z and 0-9.

#include <QString>

#include <optional>
#include <vector>

namespace hardware_detect {

// Number of characters matched by the gestalt procedure: the longest common run (the one that
// starts earliest in `a`, then earliest in `b`), plus, recursively, the matches left and right of it.
int matching_characters(const QString &a, const QString &b);

// 2 * M / (len(a) + len(b)); 1.0 when both are empty. Not symmetric: `a` is the candidate,
// `b` the searched text.
double similarity_ratio(const QString &a, const QString &b);

// Index of the candidate with the highest ratio against `searched` that reaches `cutoff`; between
// equal ratios the candidate text greater in character-code order wins, and between equal texts
// the first of them. -1 when no candidate qualifies.
int closest_match_index(const QString &searched, const std::vector<QString> &candidates, double cutoff);

// The text chosen by closest_match_index, or nothing.
std::optional<QString> closest_match(const QString &searched, const std::vector<QString> &candidates, double cutoff);

} // namespace hardware_detect

#pragma once
// Pictures drawn more than once, or printed into several identical objects, are kept once.

#include <qpdf/QPDF.hh>

namespace wren::pdf {

// Points every reference to an image that repeats another, byte for byte and in every
// entry of its dictionary, at the first; the copies are then no longer written. Returns how
// many copies were dropped.
int shareIdenticalImages(QPDF& pdf);

}  // namespace wren::pdf

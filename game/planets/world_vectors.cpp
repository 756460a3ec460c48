/*
 * Copies, sets and compares map points, three-word vectors and pairs of vectors, all held in guest
 * memory and passed by address. The local helpers do the word-by-word work, and the paired copies
 * of a routine share one helper. Pair operations mix two routes: some halves are copied directly,
 * others go through the `vec3s_set` and `vec3s_equal` game functions, and the order of the two
 * steps matters when the source vector lies inside the pair.
 */
#include "game/planets/world_vectors.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/interface/points.h"

namespace {

// A vector's three words as the 32-bit arguments of `vec3s_set`.
struct Vec3sArguments {
  std::int32_t x, y, z;
};

// Reads all three words before anything is written, so the result stays good if the source is
// overwritten later. Negative words are sign-extended, and the setters cut them back: -1 travels
// as 0xFFFFFFFF and is stored as 0xFFFF.
Vec3sArguments vector_arguments(const Vec3s& vector) {
  return {vector.coordinate(0).get(), vector.coordinate(1).get(), vector.coordinate(2).get()};
}

// The setter is a template parameter because `game_call` takes its function as a template
// argument.
template <GameFn Set>
void set_vec3s_through(const Vec3s& destination, const Vec3sArguments& value) {
  game_call<Set>(destination.address(), value.x, value.y, value.z);
}

void copy_vector(const Vec3s& destination, const Vec3s& source) {
  // Words are copied one at a time in ascending order. Copying a vector onto itself changes
  // nothing, but a destination 2 bytes above the source ends up with x in all three words.
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    destination.coordinate(axis).set(source.coordinate(axis).get());
  }
}

void set_words(std::uint32_t vector, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  const Vec3s v(vector);
  // The upper 16 bits are dropped: 70000 is stored as 4464, and 0xFFFFFFFF as -1.
  v.coordinate(0).set(static_cast<std::int16_t>(x));
  v.coordinate(1).set(static_cast<std::int16_t>(y));
  v.coordinate(2).set(static_cast<std::int16_t>(z));
}

std::uint32_t words_equal(std::uint32_t a, std::uint32_t b) {
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    if (Vec3s(a).coordinate(axis).get() != Vec3s(b).coordinate(axis).get()) return 0;
  }
  return 1;
}

std::uint32_t copy_pair(std::uint32_t destination, std::uint32_t source) {
  copy_vector(Vec3sPair(destination).first(), Vec3sPair(source).first());
  copy_vector(Vec3sPair(destination).second(), Vec3sPair(source).second());
  return destination;
}

}  // namespace

std::uint32_t map_point_copy(std::uint32_t destination, std::uint32_t source) {
  Point2D(destination).x().set(Point2D(source).x().get());
  Point2D(destination).y().set(Point2D(source).y().get());
  return destination;
}

std::uint32_t map_point_set(std::uint32_t point, std::uint32_t x, std::uint32_t y) {
  Point2D(point).x().set(static_cast<std::int16_t>(x));
  Point2D(point).y().set(static_cast<std::int16_t>(y));
  return point;
}

std::uint32_t map_point_release(std::uint32_t point) { return point; }

void vec3s_set(std::uint32_t vector, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  set_words(vector, x, y, z);
}

void vec3s_set_2(std::uint32_t vector, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  set_words(vector, x, y, z);
}

std::uint32_t vec3s_equal(std::uint32_t a, std::uint32_t b) { return words_equal(a, b); }

std::uint32_t vec3s_equal_2(std::uint32_t a, std::uint32_t b) { return words_equal(a, b); }

std::uint32_t vec3s_pair_copy(std::uint32_t destination, std::uint32_t source) {
  return copy_pair(destination, source);
}

std::uint32_t vec3s_pair_copy_2(std::uint32_t destination, std::uint32_t source) {
  return copy_pair(destination, source);
}

std::uint32_t vec3s_pair_read(std::uint32_t pair, std::uint32_t source) {
  // Twelve bytes make six words, so the answer is the starting `source` plus 12, ready for the
  // next read from the stream.
  for (std::uint32_t word = 0; word < Vec3sPair::kBytes / 2; ++word) {
    wr16(pair + 2 * word, rd16(source));
    source += 2;
  }
  return source;
}

void vec3s_pair_set_first(std::uint32_t pair, std::uint32_t vector) {
  const Vec3sPair p(pair);
  // The vector is read in full and stored before the second half is zeroed, so passing the pair's
  // own second vector moves it to the front.
  set_vec3s_through<GameFn::vec3s_set>(p.first(), vector_arguments(Vec3s(vector)));
  set_vec3s_through<GameFn::vec3s_set_2>(p.second(), {0, 0, 0});
}

std::uint32_t vec3s_pair_set_first_2(std::uint32_t pair, std::uint32_t vector) {
  const Vec3sPair p(pair);
  copy_vector(p.first(), Vec3s(vector));
  set_vec3s_through<GameFn::vec3s_set_2>(p.second(), {0, 0, 0});
  return pair;
}

std::uint32_t vec3s_pair_set_second(std::uint32_t pair, std::uint32_t vector) {
  const Vec3sPair p(pair);
  copy_vector(p.second(), Vec3s(vector));
  // Zeroing has to come after the copy: when `vector` is the pair's own first half, clearing it
  // earlier would put zeros in both halves.
  set_vec3s_through<GameFn::vec3s_set>(p.first(), {0, 0, 0});
  return pair;
}

void vec3s_pair_set_both(std::uint32_t pair, std::uint32_t vector) {
  const Vec3sPair p(pair);
  // One reading serves both halves, so `vector` may be either half of this pair.
  const Vec3sArguments value = vector_arguments(Vec3s(vector));
  set_vec3s_through<GameFn::vec3s_set>(p.first(), value);
  set_vec3s_through<GameFn::vec3s_set_2>(p.second(), value);
}

std::uint32_t vec3s_pair_equal(std::uint32_t a, std::uint32_t b) {
  const Vec3sPair left(a);
  const Vec3sPair right(b);
  if (game_call<GameFn::vec3s_equal>(left.first().address(), right.first().address()) == 0) {
    return 0;
  }
  // Reduces any non-zero answer to exactly 1.
  return game_call<GameFn::vec3s_equal_2>(left.second().address(), right.second().address()) != 0
             ? 1
             : 0;
}

std::uint32_t vec3s_pair_construct(std::uint32_t pair) { return pair; }

std::uint32_t vec3s_pair_construct_2(std::uint32_t pair) { return pair; }

#pragma once
// Free tests on points and segments for the modelling code: collinearity,
// points on segments, segment crossings, closest points and a segment piercing
// a triangle. Nothing is reported; degenerate input gives false or a neutral value.
#include "engine/math/Vector.h"

// The squared length of (c - a) x (c - b) is below 1e-8.
bool isCollinear(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c);
// p equal to an end gives endsCount; otherwise p lies strictly between a and b.
bool isOnSegment(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& p, bool endsCount);
// Parallel segments count as meeting only when c or d lies strictly inside ab.
bool segmentsIntersect(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c, const vemo_Vector& d,
                       bool endsCount);
// Cosine of the angle between u and w; 0 when either is a zero vector.
double cosineBetween(const vemo_Vector& u, const vemo_Vector& w);
double clampValue(double x, double lo, double hi);
// Distance between the segments p1q1 and p2q2, with the closest points
// c1 = p1 + s (q1 - p1) and c2 = p2 + t (q2 - p2).
double segmentDistance(const vemo_Vector& p1, const vemo_Vector& q1, const vemo_Vector& p2, const vemo_Vector& q2,
                       double& s, double& t, vemo_Vector& c1, vemo_Vector& c2);
// The point a + t (b - a) nearest to p, t in [0, 1]; a itself (t = 0) when a and b coincide.
void closestPointOnSegment(const vemo_Vector& p, const vemo_Vector& a, const vemo_Vector& b, double& t,
                           vemo_Vector& out);
// The segment ab pierces the triangle t0 t1 t2. out, when given, receives
// (u, v, r): the hit is t0 + u (t1 - t0) + v (t2 - t0) and a + r (b - a).
bool segmentHitsTriangle(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& t0, const vemo_Vector& t1,
                         const vemo_Vector& t2, vemo_Vector* out = nullptr);

/*
 * One mallopt call raises M_TRIM_THRESHOLD, so freed memory at the heap's top stays mapped.
 */
#include "app/HeapSetting.h"

#include <malloc.h>

void keepFreedHeapForNextFrame() {
  constexpr int HEAP_KEPT_BYTES = 64 << 20;
  mallopt(M_TRIM_THRESHOLD, HEAP_KEPT_BYTES);
}

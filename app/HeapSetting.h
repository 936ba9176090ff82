#pragma once
// The viewer's one process-wide heap setting, made at the program's start.
// With the point cloud shown, the software rasteriser bins every point of a
// frame into scratch blocks (several MB) that it frees once the frame is
// drawn. Left to itself the heap hands those pages back and faults them in
// again on the next frame; keeping up to 64 MB free at the heap's top halves
// the loop's system time with the cloud shown.
void keepFreedHeapForNextFrame();

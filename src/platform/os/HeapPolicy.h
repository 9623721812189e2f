#pragma once
// Work that takes and frees blocks of some hundred kilobytes over and over
// (a print job's page buffers, a grid's load of every record) otherwise
// hands them back to the system each time and faults them in again page by
// page. From the first call on, the process keeps up to 64 MiB of freed heap
// and takes blocks below 32 MiB from the heap. Cheap to call again.
void KeepFreedHeap();

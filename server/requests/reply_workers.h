#pragma once
// The workers that build the large read-only replies (event log, report, user list,
// voice-mail list and chunks, program blobs), each with the stores of its own database
// connection.

#include "db/reader_stores.h"
#include "protocol/worker_pool.h"

using ReplyWorkers = WorkerPool<ReaderStores>;

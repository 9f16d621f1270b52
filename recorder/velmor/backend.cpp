/*
 * Keeps one process-wide backend pointer behind a mutex, and the two factory functions below ask
 * it for new clients, giving nullptr while none is installed.
 */
#include <mutex>

#include "velmor/velmor_client.h"

namespace {

std::mutex g_mutex;
IVelmorBackend* g_backend = nullptr;

}  // namespace

namespace velmor {

void installBackend(IVelmorBackend* backend) {
    std::lock_guard lock(g_mutex);
    g_backend = backend;
}

}  // namespace velmor

std::unique_ptr<IVelmorClient> CoVelmorClient() {
    std::lock_guard lock(g_mutex);
    // The lock is held during creation, so installBackend(nullptr) waits for a creation already in
    // progress to finish.
    return g_backend ? g_backend->createClient() : nullptr;
}

std::unique_ptr<IVelmorChannelClient> CoVelmorChannelClient() {
    std::lock_guard lock(g_mutex);
    return g_backend ? g_backend->createChannelClient() : nullptr;
}

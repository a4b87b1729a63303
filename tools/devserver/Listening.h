#pragma once
// The listening loops of the development server and their end on a signal.
#include <chrono>
#include <csignal>
#include <vector>

#include <httplib.h>

// Runs each server's listening loop (bound already) on a thread of its own until
// stopRequested becomes non-zero, then stops them all. A stop that arrives before a loop
// has begun is kept until it has, so no signal is lost. Returns true when every loop
// ended within grace; false when a handler still runs then (its thread is left behind
// and the caller must end the process without unwinding).
bool ServeUntilStopped(const std::vector<httplib::Server*>& servers,
                       const volatile std::sig_atomic_t& stopRequested, std::chrono::milliseconds grace);

// The unit that compiles a precompiled header; it holds nothing of its own.

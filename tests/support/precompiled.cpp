// The unit that compiles the tests' precompiled header; it holds nothing of its own.

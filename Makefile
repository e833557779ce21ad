# The README's two commands. Each installs what is missing, configures, builds and runs.
JOBS ?= $(shell nproc)

.PHONY: run test deps build

deps:
	@bash scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	./build/default/app/game $(ARGS)

test: build
	ctest --preset default -j $(JOBS)

# A thin driver over CMake: the build lives in build/, the program is build/payroll.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all run test sanitize clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

run: all
	$(BUILD)/payroll

test: all
	cd $(BUILD) && ctest --output-on-failure

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-sanitize \
	  CMAKE_FLAGS='-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"'

clean:
	rm -rf build build-sanitize

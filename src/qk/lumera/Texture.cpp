#include "qk/lumera/Texture.hpp"

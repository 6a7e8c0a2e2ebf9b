// orvane-rawdecode: runs LibRaw on the file given as standard input and writes the picture to
// standard output. The application runs it for every raw decode, with a time limit.
#include "platform/imageio/RawProcess.h"

int main(int argc, char **argv)
{
    return imagedecoding::raw::helper::serve(argc, argv);
}

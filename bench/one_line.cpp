// The floor any program pays: a C++ program that starts, prints one line and
// exits.
#include <iostream>

int main()
{
    std::cout << "ok\n";
}

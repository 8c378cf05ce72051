/* The bare program the host's start is measured against (host_cost.py):
   a static MinGW console program that prints one line and ends. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}

/* The engine's header is plain C11: this program includes it, links the library and runs one
 * analysis of a block tipping on its base (W B / (2 P H) = 10 * 1 / (2 * 1 * 2) = 2.5). */
#include "engine/tavo_engine.h"

#include <math.h>
#include <stdio.h>
#include <threads.h>
#include <time.h>

static void pause_briefly(void)
{
    struct timespec ts;
    ts.tv_sec = 0;
    ts.tv_nsec = 1000000L;
    thrd_sleep(&ts, NULL);
}

int main(void)
{
    int32_t finished = 0, current = 0, iterations = 0;
    long polls = 0;
    double factor;
    if (TAVO_close_bridge() != 0) return 1;
    TAVO_open_bridge(1, 10.0, 2, 0.01, 20, 0.6, 2, 2, 0.6, 0.6, 1.0);
    TAVO_add_block(-1.0, -1.0, 1, 2.0, -1.0, 1, 2.0, 0.0, 2, -1.0, 0.0, 2, 1, 2, 1);
    TAVO_add_block(0.0, 0.0, 1, 1.0, 0.0, 1, 1.0, 2.0, 2, 0.0, 2.0, 2, 1, 1, 2);
    TAVO_add_load(1, 0.0, 0.0, 90.0, 10.0, 1);
    TAVO_add_load(1, 0.0, 1.0, 180.0, 1.0, 2);
    TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 1.0, 0.0, 0.6);
    if (TAVO_solve() != 0) return 2;
    while (finished == 0 && polls < 600000L) {
        TAVO_get_status(&finished, &current, &iterations);
        pause_briefly();
        ++polls;
    }
    factor = TAVO_get_load_factor(1);
    printf("finished case %d, load factor %.6f, iterations %d\n", (int)finished, factor,
           (int)iterations);
    if (finished != 1 || fabs(factor - 2.5) > 1e-6) return 3;
    return TAVO_close_bridge() == 0 ? 0 : 4;
}

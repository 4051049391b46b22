#pragma once

// The Art-Net address of a routed universe.
struct ArtNetAddress
{
    int net = 0;
    int subnet = 0;
    int universe = 0;
};

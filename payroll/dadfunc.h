#pragma once

// One employee: what the operator typed and what the pay rules derived.
struct dadfunc {
    char nome[25];  // up to 24 bytes and the terminating zero byte
    int cod;        // never used: the code typed is kept by the dialogue
    int hed;        // daytime overtime hours
    int hen;        // night overtime hours
    int dp;         // dependents
    int fal;        // absences as typed; after compute_pay, their deduction
    double sal;     // base monthly salary
    double val;     // vouchers, deducted from the pay
    double slb;     // gross pay
    double dsc;     // never used
    double slq;     // net pay
    double inss;    // social security
    double hes;     // overtime pay
    double slf;     // family allowance
    double ir;      // income tax
};

// Capacity of the employee table.
inline constexpr int nf = 100;

static_assert(sizeof(int) == 4, "hours, counts and codes are 32-bit integers");

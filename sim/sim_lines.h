// The chip's line reader: from the registers latched at a read start, every
// scanned line turns the sheet under the sensor into sub-lines of samples
// (signal, analogue front end, horizontal reduction, shading, gamma) and
// moves the paper on. The lines form one byte stream with a cursor, so a
// read may cut them anywhere.
#pragma once

#include <vector>

#include "sim_context.h"
#include "sim_paper.h"
#include "sim_sensor.h"

class CSimLineEngine {
public:
    CSimLineEngine(CSimContext& context, CSimPaperPath& paper, const unsigned char* ram);

    void Start(const unsigned char* reg, const SimSensorSet& set, const CSimSensor& sensor);
    void Stop() { m_Reading = false; }
    bool Reading() const { return m_Reading; }
    bool MotorOn() const { return m_Reading && m_InchesPerLine != 0; }
    // Motor travel since the read started, inches.
    double Travel() const { return m_Travel; }
    size_t Read(unsigned char* out, size_t size);
    void GetInfo(SimReadInfo* info) const;

private:
    struct Term {
        int reflectance;  // 0..2 a colour channel, 3 the mean of the three
        std::vector<float> coefficient;
    };
    struct SubLine {
        int channel;  // AFE, shading and gamma channel
        std::vector<float> dark;
        std::vector<Term> terms;
        double offset;
        double gain;
    };

    bool Delivered(long scanned) const;
    void NextLine();
    void ProduceLine();
    void SampleSheet();
    void LogZone();
    void ProduceSubLine(const SubLine& sub, unsigned char* out);
    unsigned char Shade(int channel, int pixel, long value) const;

    CSimContext& m_Context;
    CSimPaperPath& m_Paper;
    const unsigned char* m_Ram;

    bool m_Reading = false;
    int m_Pixels = 0;
    int m_Elements = 0;
    int m_BytesPerSubLine = 0;
    bool m_OneBit = false;
    double m_Reduction = 1;
    bool m_HalfSteps = false;  // reduction 1.5
    int m_Shading = 0;
    unsigned char m_LineReduction = 0;
    unsigned char m_LineDivider = 0;
    bool m_Mirror = false;
    bool m_Lit = false;
    double m_InchesPerLine = 0;
    double m_MsPerLine = 0;
    std::vector<SubLine> m_SubLines;
    std::vector<double> m_Position;  // element centres from the sheet's edge, inches
    std::vector<char> m_Valid;       // per output pixel: all its elements on the sensor

    std::vector<float> m_Reflectance[3];
    std::vector<long> m_Samples;
    std::vector<unsigned char> m_Line;
    size_t m_Cursor = 0;
    long m_Scanned = 0;
    long m_Delivered = 0;
    double m_Travel = 0;
    unsigned long long m_NoiseState = 0;
};

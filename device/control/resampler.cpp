/*
 * Maps page pixels and rows back to sensor pixels and lines in integer arithmetic. SetPage stores
 * the geometry and drops the old column map, so PrepareColumns has to run again before Map is used
 * for the new page.
 */
#include "resampler.h"

#include <new>

CResampler::CResampler()
    : m_Pixels(0), m_Factor(1), m_ColumnDpi(1), m_RowDpi(1), m_TargetDpi(1), m_pMap(), m_MapWidth(0)
{
}

void CResampler::SetPage(int pixels, int factor, int columnDpi, int rowDpi, int targetDpi)
{
    m_Pixels = pixels > 0 ? pixels : 0;
    m_Factor = factor > 1 ? factor : 1;
    m_ColumnDpi = columnDpi > 0 ? columnDpi : 1;
    m_RowDpi = rowDpi > 0 ? rowDpi : 1;
    m_TargetDpi = targetDpi > 0 ? targetDpi : 1;
    m_pMap.reset();
    m_MapWidth = 0;
}

// The hardware pixel or row nearest to the centre of page pixel or row index.
long CResampler::HardwareIndex(long index, long hardwareDpi) const
{
    if (hardwareDpi == m_TargetDpi)
        return index;
    // Taken at the centre, index + 1/2, with both sides doubled to stay in integers: at 300
    // hardware and 250 target dpi, index 2 gives 5 * 300 / 500 = 3. The 64-bit product cannot
    // overflow a 32-bit long.
    return static_cast<long>((2LL * index + 1) * hardwareDpi / (2LL * m_TargetDpi));
}

long CResampler::SensorLineOf(long row) const { return HardwareIndex(row, m_RowDpi) / m_Factor; }

bool CResampler::CopiesColumns(int width) const
{
    return m_Factor == 1 && m_ColumnDpi == m_TargetDpi && width <= m_Pixels;
}

bool CResampler::ReplicatesColumns(int width) const
{
    return m_Factor > 1 && m_ColumnDpi == m_TargetDpi && width == m_Pixels * m_Factor;
}

int CResampler::PrepareColumns(int width)
{
    if (m_pMap && m_MapWidth == width)
        return 1;
    // At least one element, so a width of 0 still yields a map.
    m_pMap.reset(new (std::nothrow) int[width > 0 ? width : 1]);
    m_MapWidth = m_pMap ? width : 0;
    if (!m_pMap)
        return 0;
    // A page pixel past the last hardware pixel takes the last one.
    const long last = static_cast<long>(m_Pixels) * m_Factor - 1;
    for (int x = 0; x < width; ++x) {
        long hardware = HardwareIndex(x, m_ColumnDpi);
        if (hardware > last)
            hardware = last;
        // With no sensor pixels last is -1, and the map then holds index 0.
        m_pMap[x] = hardware < 0 ? 0 : static_cast<int>(hardware / m_Factor);
    }
    return 1;
}

// Nearest-neighbour resampling from the lines the chip reads to the page the
// caller was promised. The chip reads a page at a hardware resolution (a
// reduction of the sensor's, or the sensor's with every pixel and line
// repeated f times); a request between those is read at the next one above
// and resampled, so the rows have exactly the width and the page exactly
// the height the page geometry gave. Columns go through an index map, rows
// through the count of rows delivered since the page start, which runs on
// across the blocks of the page.
#pragma once

#include <memory>

class CResampler {
public:
    CResampler();

    // pixels: across a sensor line; factor: the replication factor;
    // columnDpi, rowDpi: pixels and rows per inch of the hardware rows (the
    // sensor lines replicated); targetDpi: the page's resolution.
    void SetPage(int pixels, int factor, int columnDpi, int rowDpi, int targetDpi);

    // The sensor line that page row `row` (counted from the page start) is
    // taken from; never decreasing.
    long SensorLineOf(long row) const;

    // Rows of width pixels need nothing but a copy of the sensor line's
    // first pixels, or nothing but the replication of all its pixels.
    bool CopiesColumns(int width) const;
    bool ReplicatesColumns(int width) const;

    // The index map for rows of width pixels: page pixel x comes from sensor
    // pixel Map()[x]. 0 when it could not be allocated.
    int PrepareColumns(int width);
    const int* Map() const { return m_pMap.get(); }

private:
    long HardwareIndex(long index, long hardwareDpi) const;

    int m_Pixels;
    int m_Factor;
    int m_ColumnDpi;
    int m_RowDpi;
    int m_TargetDpi;
    std::unique_ptr<int[]> m_pMap;
    int m_MapWidth;
};

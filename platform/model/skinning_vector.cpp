#include "platform/model/skinning_vector.h"

#include <immintrin.h>

#include <cstring>

namespace
{
constexpr uint32_t COPY_VERTICES = 128; // vertices copied at a time: a few kilobytes, well inside the cache

// A bone matrix as four rows, each row in both halves: the low half blends the position, the high half
// the normal. The translation row reaches only the position.
struct ROWS
{
    __m256 x, y, z, translation;
};

ROWS ScaledRows(const float* bone, float weight)
{
    const __m256 w = _mm256_set1_ps(weight);
    return {_mm256_mul_ps(w, _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bone))),
            _mm256_mul_ps(w, _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bone + 4))),
            _mm256_mul_ps(w, _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bone + 8))),
            _mm256_mul_ps(w, _mm256_zextps128_ps256(_mm_loadu_ps(bone + 12)))};
}

void AddScaledRows(ROWS& sum, const float* bone, float weight)
{
    const __m256 w = _mm256_set1_ps(weight);
    sum.x = _mm256_fmadd_ps(w, _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bone)), sum.x);
    sum.y = _mm256_fmadd_ps(w, _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bone + 4)), sum.y);
    sum.z = _mm256_fmadd_ps(w, _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bone + 8)), sum.z);
    sum.translation = _mm256_fmadd_ps(w, _mm256_zextps128_ps256(_mm_loadu_ps(bone + 12)), sum.translation);
}

// Sixteen bytes at the position and at the normal, so one vertex is one load per field. The fourth float
// of each is whatever follows the field in the source; it is written back unchanged, and fields are
// written in vertex order, so a neighbour it reaches into is either left as copied or rewritten after.
// A vertex whose sixteen bytes would pass the buffer's end goes through a copy of exactly its fields.
// The job's fields are copied in: the stores may alias anything reached through a pointer, and would
// make the loop read them again for every vertex.
struct VERTEX_ACCESS
{
    const uint8_t* from;
    uint8_t* to;
    uint32_t stride;
    uint32_t position;
    uint32_t normal;       // the normal's offset, or the position's for a format without normals
    bool normals;          // the format has normals
    uint32_t wideVertices; // vertices below this index may be read and written sixteen bytes per field

    __m256 Load(uint32_t v) const
    {
        const uint8_t* in = from + size_t(v) * stride;
        if (v < wideVertices)
            return _mm256_set_m128(_mm_loadu_ps(reinterpret_cast<const float*>(in + normal)),
                                   _mm_loadu_ps(reinterpret_cast<const float*>(in + position)));
        float fields[8] = {};
        std::memcpy(fields, in + position, 12);
        std::memcpy(fields + 4, in + normal, 12);
        return _mm256_loadu_ps(fields);
    }

    void Store(uint32_t v, __m256 skinned) const
    {
        uint8_t* out = to + size_t(v) * stride;
        if (v < wideVertices)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out + position), _mm256_castps256_ps128(skinned));
            if (normals)
                _mm_storeu_ps(reinterpret_cast<float*>(out + normal), _mm256_extractf128_ps(skinned, 1));
            return;
        }
        float fields[8];
        _mm256_storeu_ps(fields, skinned);
        std::memcpy(out + position, fields, 12);
        if (normals) std::memcpy(out + normal, fields + 4, 12);
    }
};

// The units' format: position, normal and one texture coordinate set in 32 bytes. The two fields' stores
// and the last float write every byte of a vertex, so the vertices bones move need no copy first.
struct WHOLE_VERTEX_ACCESS
{
    const float* from;
    float* to;

    __m256 Load(uint32_t v) const
    {
        const float* in = from + size_t(v) * 8;
        return _mm256_set_m128(_mm_loadu_ps(in + 3), _mm_loadu_ps(in));
    }

    void Store(uint32_t v, __m256 skinned) const
    {
        float* out = to + size_t(v) * 8;
        _mm_storeu_ps(out, _mm256_castps256_ps128(skinned));
        _mm_storeu_ps(out + 3, _mm256_extractf128_ps(skinned, 1));
        std::memcpy(out + 7, from + size_t(v) * 8 + 7, 4);
    }
};

__m256 Transform(const ROWS& m, __m256 vertex)
{
    __m256 result = _mm256_fmadd_ps(_mm256_permute_ps(vertex, 0x00), m.x, m.translation);
    result = _mm256_fmadd_ps(_mm256_permute_ps(vertex, 0x55), m.y, result);
    result = _mm256_fmadd_ps(_mm256_permute_ps(vertex, 0xAA), m.z, result);
    return _mm256_blend_ps(result, vertex, 0x88); // the fourth float of each half stays as loaded
}

template <class ACCESS>
void SkinSpan(const SKIN_VECTOR_JOB& job, const ACCESS& access, const SKIN_SPAN& span, uint32_t begin,
              uint32_t end)
{
    if (span.isRigid)
    {
        const ROWS m = ScaledRows(job.bones + size_t(span.rigid.bone) * 16, span.rigid.weight);
        for (uint32_t v = begin; v < end; ++v)
            access.Store(v, Transform(m, access.Load(v)));
        return;
    }
    for (uint32_t v = begin; v < end; ++v)
    {
        const uint32_t* range = job.blendRanges + span.ranges + 2 * size_t(v - span.first);
        const SKIN_INFLUENCE* influence = job.influences + range[0];
        const SKIN_INFLUENCE* last = job.influences + range[1];
        ROWS m = ScaledRows(job.bones + size_t(influence->bone) * 16, influence->weight);
        for (++influence; influence != last; ++influence)
            AddScaledRows(m, job.bones + size_t(influence->bone) * 16, influence->weight);
        access.Store(v, Transform(m, access.Load(v)));
    }
}
} // namespace

void SkinSpansVector(const SKIN_VECTOR_JOB& job)
{
    uint32_t copied = 0;
    auto copyUpTo = [&](uint32_t end)
    {
        std::memcpy(job.to + size_t(copied) * job.stride, job.from + size_t(copied) * job.stride,
                    size_t(end - copied) * job.stride);
        copied = end;
    };
    if (job.stride == 32 && job.position == 0 && job.normal == 12)
    {
        // Only the vertices no bone moves are copied.
        const WHOLE_VERTEX_ACCESS access{reinterpret_cast<const float*>(job.from),
                                         reinterpret_cast<float*>(job.to)};
        for (size_t s = 0; s < job.spanCount; ++s)
        {
            const SKIN_SPAN& span = job.spans[s];
            copyUpTo(span.first);
            SkinSpan(job, access, span, span.first, span.first + span.count);
            copied = span.first + span.count;
        }
        copyUpTo(job.vertexCount);
        return;
    }

    // No std::min or std::max here: see the header.
    const uint32_t normal = job.normal >= 0 ? uint32_t(job.normal) : job.position;
    const uint64_t bytes = uint64_t(job.vertexCount) * job.stride;
    const uint64_t reach = (normal > job.position ? normal : job.position) + 16;
    const uint64_t wide = bytes < reach ? 0 : (bytes - reach) / job.stride + 1;
    const VERTEX_ACCESS access{job.from,
                               job.to,
                               job.stride,
                               job.position,
                               normal,
                               job.normal >= 0,
                               uint32_t(wide < job.vertexCount ? wide : job.vertexCount)};
    // Each stretch is copied just before it is skinned, so that its vertices are still in the nearest cache
    // when they are rewritten.
    for (size_t s = 0; s < job.spanCount; ++s)
    {
        const SKIN_SPAN& span = job.spans[s];
        const uint32_t spanEnd = span.first + span.count;
        for (uint32_t v = span.first; v < spanEnd; v += COPY_VERTICES)
        {
            const uint32_t end = spanEnd - v > COPY_VERTICES ? v + COPY_VERTICES : spanEnd;
            copyUpTo(end);
            SkinSpan(job, access, span, v, end);
        }
    }
    copyUpTo(job.vertexCount);
}

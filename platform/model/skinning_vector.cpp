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
struct VERTEX_ACCESS
{
    const SKIN_VECTOR_JOB& job;
    uint32_t normal;       // the normal's offset, or the position's for a format without normals
    uint32_t wideVertices; // vertices below this index may be read and written sixteen bytes per field
    bool whole;            // the units' format: the two fields and the last float are the whole vertex

    __m256 Load(uint32_t v) const
    {
        const uint8_t* in = job.from + size_t(v) * job.stride;
        if (v < wideVertices)
            return _mm256_set_m128(_mm_loadu_ps(reinterpret_cast<const float*>(in + normal)),
                                   _mm_loadu_ps(reinterpret_cast<const float*>(in + job.position)));
        float fields[8] = {};
        std::memcpy(fields, in + job.position, 12);
        std::memcpy(fields + 4, in + normal, 12);
        return _mm256_loadu_ps(fields);
    }

    void Store(uint32_t v, __m256 skinned) const
    {
        uint8_t* out = job.to + size_t(v) * job.stride;
        if (v < wideVertices)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out + job.position), _mm256_castps256_ps128(skinned));
            if (job.normal >= 0)
                _mm_storeu_ps(reinterpret_cast<float*>(out + normal), _mm256_extractf128_ps(skinned, 1));
            if (whole) std::memcpy(out + 28, job.from + size_t(v) * job.stride + 28, 4);
            return;
        }
        float fields[8];
        _mm256_storeu_ps(fields, skinned);
        std::memcpy(out + job.position, fields, 12);
        if (job.normal >= 0) std::memcpy(out + normal, fields + 4, 12);
    }
};

__m256 Transform(const ROWS& m, __m256 vertex)
{
    __m256 result = _mm256_fmadd_ps(_mm256_permute_ps(vertex, 0x00), m.x, m.translation);
    result = _mm256_fmadd_ps(_mm256_permute_ps(vertex, 0x55), m.y, result);
    result = _mm256_fmadd_ps(_mm256_permute_ps(vertex, 0xAA), m.z, result);
    return _mm256_blend_ps(result, vertex, 0x88); // the fourth float of each half stays as loaded
}
} // namespace

void SkinSpansVector(const SKIN_VECTOR_JOB& job)
{
    const uint32_t normal = job.normal >= 0 ? uint32_t(job.normal) : job.position;
    // No std::min or std::max here: see the header.
    const uint64_t bytes = uint64_t(job.vertexCount) * job.stride;
    const uint64_t reach = (normal > job.position ? normal : job.position) + 16;
    const uint64_t wide = bytes < reach ? 0 : (bytes - reach) / job.stride + 1;
    // Position, normal and one texture coordinate set in 32 bytes: the two fields' stores and the last float
    // write every byte of such a vertex, so the vertices bones move need no copy first.
    const bool whole = job.stride == 32 && job.position == 0 && job.normal == 12;
    const VERTEX_ACCESS access{job, normal, uint32_t(wide < job.vertexCount ? wide : job.vertexCount), whole};
    // Otherwise each stretch is copied just before it is skinned, so that its vertices are still in the
    // nearest cache when they are rewritten.
    uint32_t copied = 0;
    auto copyUpTo = [&](uint32_t end)
    {
        std::memcpy(job.to + size_t(copied) * job.stride, job.from + size_t(copied) * job.stride,
                    size_t(end - copied) * job.stride);
        copied = end;
    };

    for (size_t s = 0; s < job.spanCount; ++s)
    {
        const SKIN_SPAN& span = job.spans[s];
        const uint32_t spanEnd = span.first + span.count;
        const ROWS rigid =
            span.isRigid ? ScaledRows(job.bones + size_t(span.rigid.bone) * 16, span.rigid.weight) : ROWS{};
        for (uint32_t v = span.first; v < spanEnd;)
        {
            const uint32_t end = whole || spanEnd - v <= COPY_VERTICES ? spanEnd : v + COPY_VERTICES;
            copyUpTo(whole ? v : end);
            if (span.isRigid)
                for (; v < end; ++v)
                    access.Store(v, Transform(rigid, access.Load(v)));
            for (; v < end; ++v)
            {
                const SKIN_INFLUENCE* influence = job.influences + job.firstInfluence[v];
                const SKIN_INFLUENCE* last = job.influences + job.firstInfluence[v + 1];
                ROWS m = ScaledRows(job.bones + size_t(influence->bone) * 16, influence->weight);
                for (++influence; influence != last; ++influence)
                    AddScaledRows(m, job.bones + size_t(influence->bone) * 16, influence->weight);
                access.Store(v, Transform(m, access.Load(v)));
            }
            if (whole) copied = end;
        }
    }
    copyUpTo(job.vertexCount);
}

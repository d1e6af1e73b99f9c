// Terrain patches: places the grid in clip space and lights it by the sun; passes on the whole-map
// coordinates (alpha map, fog) and the repeating ground coordinates.
float4x4 matW;
float4x4 matVP;
float3 DirToSun;

void Main(in float3 position : POSITION, in float3 normal : NORMAL, in float2 mapUV : TEXCOORD0,
          in float2 groundUV : TEXCOORD1, out float4 oPosition : POSITION, out float2 oMapUV : TEXCOORD0,
          out float2 oGroundUV : TEXCOORD1, out float oLight : TEXCOORD2)
{
    float4 world = mul(float4(position, 1), matW);
    oPosition = mul(world, matVP);
    float3 n = normalize(mul(normal, (float3x3)matW));
    // a sky term keeps the slopes turned from the sun readable
    oLight = 0.22 + 1.0 * saturate(dot(n, DirToSun)) + 0.1 * n.y;
    oMapUV = mapUV;
    oGroundUV = groundUV;
}
